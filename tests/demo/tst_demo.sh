#!/usr/bin/env bash
# Runs scripts/demo.sh on a virtual display without a window manager, pairs
# the registered test USB camera in the reconnect prompt through the UI
# driver as a person would, waits for both slots to stream (that camera and
# the simulated wireless camera), where the demo shows the settings port
# opens the USB camera's image settings in the drawer, then sends SIGINT and
# checks that nothing it started is left running. The pictures of the page
# and of the drawer are left in the build folder.
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
export BUILD_DIR=${BUILD_DIR:-$root/build}
work=$(mktemp -d /tmp/mavo-demo-test-XXXXXX)
trap 'rm -rf "$work"' EXIT
export MAVO_DEMO_DIR=$work/demo
export MAVO_DEMO_PRELOAD=$BUILD_DIR/tests/libmavo_uidriver.so
export MAVO_UI_DRIVER_SCRIPT=$root/tests/e2e/scenarios/pair-wired.js MAVO_UI_DRIVER_RESULT=$work/driver-result.txt
export MAVO_UI_DRIVER_OUT=$BUILD_DIR/tests/demo MAVO_PAIR_DEVICES="20250001=NOLT CAMERA"
export MAVO_PAIR_STREAMING_SLOTS=slot-1,slot-2 MAVO_PAIR_SCREENSHOT=demo-two-slots.png
mkdir -p "$MAVO_UI_DRIVER_OUT"
# shellcheck source=scripts/peers.sh
source "$root/scripts/peers.sh"
# The demo shows the settings port where a mount namespace may be made.
if peers_can_show_settings_port; then
    export MAVO_PAIR_WIRED_SETTINGS=slot-1 MAVO_PAIR_WIRED_SETTINGS_SCREENSHOT=demo-wired-settings.png
else
    echo "tst_demo: no settings port ($peers_namespace_refusal): the wired image settings are not checked"
fi
[[ -f $MAVO_DEMO_PRELOAD ]] || { echo "tst_demo: FAIL: $MAVO_DEMO_PRELOAD is missing" >&2; exit 1; }

fail() {
    echo "tst_demo: FAIL: $*" >&2
    [[ -f $work/demo.out ]] && tail -n 40 "$work/demo.out" >&2
    [[ -f $work/driver-result.txt ]] && echo "driver: $(cat "$work/driver-result.txt")" >&2
    if [[ -n ${pid:-} ]]; then kill -INT "$pid" 2>/dev/null; sleep 3; fi
    exit 1
}

# With job control the demo runs in its own process group and keeps SIGINT
# (a non-interactive shell starts background jobs with SIGINT ignored).
set -m
if command -v xvfb-run >/dev/null; then
    xvfb-run -a -s "-screen 0 1600x1000x24" bash -c 'echo $$ >"$0"; exec bash "$1"' "$work/pid" "$root/scripts/demo.sh" >"$work/demo.out" 2>&1 &
else
    QT_QPA_PLATFORM=offscreen bash -c 'echo $$ >"$0"; exec bash "$1"' "$work/pid" "$root/scripts/demo.sh" \
        >"$work/demo.out" 2>&1 &
fi
runner=$!
for _ in $(seq 100); do [[ -s $work/pid ]] && break; sleep 0.1; done
pid=$(cat "$work/pid" 2>/dev/null)
[[ -n $pid ]] || fail "demo.sh did not start"

logs=$MAVO_DEMO_DIR/data/MAVO/CameraManager/logs
# The peers start first (up to about 20 s); from the program's first log
# line both slots have 15 s.
started=$SECONDS
limit=35
programStarted=0
wired=0
wireless=0
while ((SECONDS - started < limit)); do
    if compgen -G "$logs/*.log" >/dev/null; then
        if ((!programStarted)); then
            programStarted=1
            started=$SECONDS
            limit=15
        fi
        grep -q 'wireless-preview-streaming cameraId=cam_wireless_' "$logs"/*.log && wireless=1
        grep -q 'wired-preview-streaming cameraId=cam_' "$logs"/*.log && wired=1
    fi
    ((wired && wireless)) && break
    kill -0 "$pid" 2>/dev/null || fail "demo.sh ended by itself"
    sleep 0.5
done
((wireless)) || fail "the wireless camera did not stream"
((wired)) || fail "the test USB camera did not stream"
# The driver's picture comes once both tiles show video (and the drawer's
# after it).
for _ in $(seq 300); do [[ -s $work/driver-result.txt ]] && break; sleep 0.1; done
[[ $(cat "$work/driver-result.txt" 2>/dev/null) == PASS ]] || fail "the pairing scenario did not pass"
[[ -s $MAVO_UI_DRIVER_OUT/demo-two-slots.png ]] || fail "no picture of the page"
if [[ -n ${MAVO_PAIR_WIRED_SETTINGS:-} ]]; then
    [[ -s $MAVO_UI_DRIVER_OUT/demo-wired-settings.png ]] || fail "no picture of the wired image settings"
fi
peers_no_qml_warnings "$work/demo.out" || fail "the program's QML wrote warnings"
grep -q 'wired-reconnect-auto-prompt occurrenceKey=' "$logs"/*.log || fail "the USB camera was not offered for pairing"
grep -q 'wireless-rtsp-probe previewId= cam_wireless_.* ready= true status= 200 detail= ok-200' "$logs"/*.log \
    || fail "no ready readiness probe in the log"

kill -INT "$pid"
for _ in $(seq 150); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "demo.sh did not end after SIGINT"
wait "$runner" 2>/dev/null
sleep 0.5
# Every process the demo started carries its HOME.
left=$(grep -lsz "^HOME=$MAVO_DEMO_DIR/home$" /proc/[0-9]*/environ 2>/dev/null | tr '\n' ' ')
if [[ -n $left ]]; then
    for f in $left; do
        d=${f%/environ}
        echo "left: ${d#/proc/} $(tr '\0' ' ' <"$d/cmdline" 2>/dev/null)" >&2
    done
    fail "processes left behind"
fi
echo "tst_demo: the slots streamed, nothing left after SIGINT"
