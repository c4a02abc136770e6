#!/usr/bin/env bash
# The UI driver on the real program under Xvfb: a scenario that passes (the
# main page shows, a screenshot is saved, the window's close ends the
# program with exit code 0) and one that fails at its second step, which the
# result file names with its reason while the program quits with code 3.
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
echo "tst_uidriver: both scenarios reported as expected"
