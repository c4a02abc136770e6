#!/usr/bin/env bash
# A 3840x2160 camera at 30 fps through the whole program keeps being drawn:
# the real program, started several times, pairs a test USB camera of that
# size in the reconnect prompt (the UI driver, tests/e2e/scenarios/pair-wired.js)
# and its window then draws newer frames of the camera at 10 a second at
# least, over two windows of a few seconds each. The frames drawn are counted
# by the frame probe that bench/program_bench.sh preloads too
# (bench/RenderProbe.cpp): a frame counts when the window synchronises a
# newer "image://preview/<id>?<tick>" of the camera than it drew before.
#
# A sanitizer build (MAVO_TEST_SLOWDOWN) may draw that much slower; a picture
# that stops draws nothing at all.
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=$(cd "${BUILD_DIR:-$root/build}" && pwd)
top=$(mktemp -d /tmp/mavo-uhd-XXXXXX)
starts=${MAVO_UHD_STARTS:-3}
slowdown=${MAVO_TEST_SLOWDOWN:-1}
((slowdown >= 1)) || slowdown=1
# Frames per second drawn at least, and the probe's milliseconds per window.
least=$((10 / slowdown))
((least >= 1)) || least=1
window_ms=3000

# shellcheck source=scripts/peers.sh
source "$root/scripts/peers.sh"
finish() {
    peers_cleanup
    rm -rf "$top"
}
trap finish EXIT

fail() {
    echo "tst_uhdpreview: FAIL: $*" >&2
    [[ -f ${work:-}/program.out ]] && grep -v '^font-' "$work/program.out" | tail -n 30 >&2
    exit 1
}

for tool in "$build/mavo-camera-manager" "$build/mavo-demo-settings" "$build/tests/libmavo_uidriver.so" \
    "$build/bench/libmavo_benchprobe.so" "$build/tests/gstplugins/libgstmavotestdevices.so"; do
    [[ -e $tool ]] || fail "$tool is missing; build first"
done

# One field of the probe's last line ("pid=… ms=… syncs=… <cameraId>=<frames> …").
probe_field() {
    local line
    line=$(cat "$1" 2>/dev/null)
    sed -n "s/.*\\b$2=\\([0-9]*\\).*/\\1/p" <<<"$line"
}

# The probe's clock passes the given millisecond; its line is rewritten twice
# a second on the window's thread, so a window that stops even its timers
# ends the wait at the limit.
wait_probe_past() {
    local file=$1 ms=$2 limit=$((SECONDS + 30 * slowdown))
    while ((SECONDS < limit)); do
        local now
        now=$(probe_field "$file" ms)
        [[ -n $now ]] && ((now >= ms)) && return 0
        sleep 0.2
    done
    return 1
}

caps="video/x-raw,format=YUY2,width=3840,height=2160,framerate=30/1"
for ((run = 1; run <= starts; run++)); do
    work=$top/run-$run
    mkdir -p "$work"
    peers_pids=()
    peers_init "$work" "$build"
    peers_start_system_bus || fail "no system bus"
    peers_start_networkmanager NOLT_UHD00001 joined || fail "no NetworkManager mock"
    peers_use_test_cameras "NOLT CAMERA|/dev/video7|$caps"
    "$build/mavo-demo-settings" --wired-path /dev/video7 --no-wireless >"$work/settings.out" \
        || fail "the settings were not written"
    export MAVO_UI_DRIVER_SCRIPT=$root/tests/e2e/scenarios/pair-wired.js MAVO_UI_DRIVER_RESULT=$work/driver.txt
    export MAVO_UI_DRIVER_OUT=$work MAVO_PAIR_DEVICES="20250001=NOLT CAMERA" MAVO_PAIR_STREAMING_SLOTS=slot-1
    export MAVO_PAIR_SCREENSHOT=page.png MAVO_BENCH_PROBE_OUT=$work/probe.txt
    preload="$build/tests/libmavo_uidriver.so $build/bench/libmavo_benchprobe.so"
    if command -v xvfb-run >/dev/null; then
        xvfb-run -a -f "$work/xvfb-auth" -s "-screen 0 1600x1000x24" \
            env QT_QPA_PLATFORM=xcb LD_PRELOAD="$preload" "$build/mavo-camera-manager" >"$work/program.out" 2>&1 &
    else
        QT_QPA_PLATFORM=offscreen LD_PRELOAD="$preload" "$build/mavo-camera-manager" >"$work/program.out" 2>&1 &
    fi
    peers_pids+=($!)

    limit=$((SECONDS + 90 * slowdown))
    while [[ ! -s $work/driver.txt ]] && ((SECONDS < limit)); do
        kill -0 "${peers_pids[-1]}" 2>/dev/null || fail "start $run: the program ended"
        sleep 0.2
    done
    [[ $(cat "$work/driver.txt" 2>/dev/null) == PASS ]] \
        || fail "start $run: the camera was not paired ($(cat "$work/driver.txt" 2>/dev/null))"
    camera=$(sed -n 's/.*wired-preview-streaming cameraId=\(cam_[0-9a-f]*\).*/\1/p' "$work/program.out" | head -n 1)
    [[ -n $camera ]] || fail "start $run: the camera did not stream"

    # Two windows in a row, the first from the probe's next line on.
    start_ms=$(probe_field "$work/probe.txt" ms)
    [[ -n $start_ms ]] || fail "start $run: the probe wrote nothing"
    for part in 1 2; do
        from_ms=$(probe_field "$work/probe.txt" ms)
        from=$(probe_field "$work/probe.txt" "$camera")
        wait_probe_past "$work/probe.txt" $((from_ms + window_ms)) \
            || fail "start $run: the probe's clock stopped (the window's thread no longer runs its timers)"
        to_ms=$(probe_field "$work/probe.txt" ms)
        to=$(probe_field "$work/probe.txt" "$camera")
        drawn=$(((${to:-0} - ${from:-0}) * 1000 / (to_ms - from_ms)))
        echo "tst_uhdpreview: start $run window $part: $((${to:-0} - ${from:-0})) frames in $((to_ms - from_ms)) ms"
        ((drawn >= least)) \
            || fail "start $run: the window drew $drawn frames a second of the camera, fewer than $least"
    done
    pid=$(probe_field "$work/probe.txt" pid)
    if [[ -n $pid ]]; then
        kill -TERM "$pid" 2>/dev/null
        for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    fi
    peers_cleanup
done
echo "tst_uhdpreview: $starts starts drew the 4K camera at $least frames a second or more"
