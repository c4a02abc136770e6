#!/usr/bin/env bash
# The UI driver on the real program under Xvfb: a scenario that passes (the
# main page shows, a screenshot is saved, the window's close ends the
# program with exit code 0), one that fails at its second step, which the
# result file names with its reason while the program quits with code 3, and
# one whose program quits while a step waits, which ends at once. On a small
# program of its own (uidriver_fixture): a click whose item is destroyed
# while it waits fails naming it, and one whose item is made anew lands on
# the new one.
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${BUILD_DIR:-$root/build}
work=$(mktemp -d /tmp/mavo-uidriver-XXXXXX)
trap '[[ -n ${MAVO_KEEP_WORK:-} ]] || rm -rf "$work"' EXIT
# shellcheck source=scripts/peers.sh
source "$root/scripts/peers.sh"
peers_init "$work" "$build"
export QT_QPA_PLATFORM=xcb MAVO_UI_DRIVER_OUT=$work/out

fail() {
    echo "tst_uidriver: FAIL: $*" >&2
    tail -n 30 "$work/program.out" >&2
    exit 1
}

# Runs one scenario; sets status to the program's exit code.
peers_program_command
play() {
    peers_play "$root/tests/e2e/scenarios/$1" "$work/result.txt" "$work/program.out" 60
    status=$?
}

play smoke.js
[[ $(cat "$work/result.txt" 2>/dev/null) == PASS ]] || fail "smoke: $(cat "$work/result.txt" 2>/dev/null || echo 'no result')"
((status == 0)) || fail "smoke: the program ended with $status after the window's close"
[[ -s $work/out/smoke.png ]] || fail "smoke: no screenshot"

play failing.js
result=$(cat "$work/result.txt" 2>/dev/null)
[[ $result == 'FAIL step 2 click("noSuchButtonAnywhere"): no item named "noSuchButtonAnywhere" within 10000 ms'* ]] \
    || fail "failing: unexpected result '$result'"
((status == 3)) || fail "failing: the program ended with $status, not 3"
[[ -s $work/result.txt.png ]] || fail "failing: no screenshot of the failure"
grep -q 'not reached' "$work/program.out" && fail "failing: the scenario went on after the failed step"

# The window's close quits the program during a wait of 90 s: the program
# ends at once, not after the wait (the play's limit of 60 s would end it
# with 124).
started=$SECONDS
play quitting.js
result=$(cat "$work/result.txt" 2>/dev/null)
[[ $result == 'FAIL step 4 waitForShown("noSuchItemAnywhere"): the program quit while the step waited'* ]] \
    || fail "quitting: unexpected result '$result' (exit code $status after $((SECONDS - started)) s)"
((status == 3)) || fail "quitting: the program ended with $status, not 3, after $((SECONDS - started)) s"
grep -q 'not reached' "$work/program.out" && fail "quitting: the scenario went on after the program quit"

# Items destroyed while a click waits for them to become enabled.
peers_command=("$build/tests/uidriver_fixture" "$root/tests/e2e/fixtures/Replaced.qml")
play vanishing.js
result=$(cat "$work/result.txt" 2>/dev/null)
[[ $result == 'FAIL step 2 click("doomed"): "doomed" vanished while the step waited on it'* ]] \
    || fail "vanishing: unexpected result '$result' (exit code $status)"
((status == 3)) || fail "vanishing: the program ended with $status, not 3"
play replaced.js
[[ $(cat "$work/result.txt" 2>/dev/null) == PASS ]] || fail "replaced: $(cat "$work/result.txt" 2>/dev/null || echo 'no result')"
((status == 0)) || fail "replaced: the program ended with $status after the window's close"
echo "tst_uidriver: every scenario reported as expected"
