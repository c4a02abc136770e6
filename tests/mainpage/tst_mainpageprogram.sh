#!/usr/bin/env bash
# The real program on a virtual display with two test USB cameras registered
# in the two slots: after a start both are offered in the reconnect prompt,
# the UI driver pairs them as a person would, and both slots stream; the
# first camera is asked for the input mode kept for it before the start. The
# page's picture is left in the build folder (tests/mainpage/two-cameras.png).
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${BUILD_DIR:-$root/build}
work=$(mktemp -d /tmp/mavo-mainpage-program-XXXXXX)
# shellcheck source=scripts/peers.sh
source "$root/scripts/peers.sh"
trap 'peers_cleanup; [[ -n ${MAVO_KEEP_WORK:-} ]] || rm -rf "$work"' EXIT

fail() {
    echo "tst_mainpageprogram: FAIL: $*" >&2
    [[ -f $work/result.txt ]] && echo "driver: $(cat "$work/result.txt")" >&2
    tail -n 30 "$work/program.out" >&2
    exit 1
}

peers_init "$work" "$build"
# Without a kept mode the first camera would stream the first of its modes.
modes=video/x-raw,format=YUY2,width=320,height=240,framerate=30/1
modes+=+video/x-raw,format=YUY2,width=640,height=480,framerate=30/1
modes+=+video/x-raw,format=YUY2,width=1280,height=720,framerate=30/1
peers_use_test_cameras "NOLT CAMERA|/dev/video7|$modes;AV.IO HD|/dev/video8||jpeg"
"$build/mavo-demo-settings" --wired-path /dev/video7 --wired-path /dev/video8 --no-wireless \
    --first-camera-mode 640x480@30/YUY2 >"$work/settings.out" || fail "the settings could not be written"
out=$build/tests/mainpage
mkdir -p "$out"
rm -f "$out/two-cameras.png"
export QT_QPA_PLATFORM=xcb MAVO_UI_DRIVER_OUT=$out
export MAVO_PAIR_DEVICES="20250001=NOLT CAMERA;20250003=AV.IO HD" MAVO_PAIR_STREAMING_SLOTS=slot-1,slot-2
export MAVO_PAIR_SCREENSHOT=two-cameras.png MAVO_PAIR_CLOSE=1
peers_program_command
peers_play "$root/tests/e2e/scenarios/pair-wired.js" "$work/result.txt" "$work/program.out" 90
status=$?

[[ $(cat "$work/result.txt" 2>/dev/null) == PASS ]] || fail "the scenario did not pass"
((status == 0)) || fail "the program ended with $status after the window's close"
[[ -s $out/two-cameras.png ]] || fail "no picture of the page"
peers_no_qml_warnings "$work/program.out" || fail "the program's QML wrote warnings"
logs=$work/data/MAVO/CameraManager/logs
streaming=$(grep -ho 'wired-preview-streaming cameraId=cam_[0-9a-f]*' "$logs"/*.log | sort -u | wc -l)
((streaming == 2)) || fail "$streaming wired cameras streamed, not 2"
grep -c 'wired-reconnect-claim-result ok=true reason=ok' "$logs"/*.log | grep -qx 2 \
    || fail "the two cameras were not paired through the prompt"
grep -q '^mavo-test-device-stream name=NOLT CAMERA caps=video/x-raw, format=(string)YUY2, width=(int)640, height=(int)480' \
    "$work/program.out" || fail "the first camera was not asked for its kept mode 640x480"
grep -q '^mavo-test-device-stream name=NOLT CAMERA caps=.*width=(int)320' "$work/program.out" \
    && fail "the first camera streamed its first mode"
echo "tst_mainpageprogram: both slots streamed after pairing, the first in its kept mode"
