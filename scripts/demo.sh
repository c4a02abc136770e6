#!/usr/bin/env bash
# The whole program without any camera, on loopback and without root: the
# camera simulator with its RTSP stream, a private system bus whose
# NetworkManager mock shows the PC joined to the camera's network
# "NOLT_DEMO0001", two test USB cameras through the test device plug-in, the
# serial register simulator as an RKA310's settings port (when run as root),
# and the program pointed at all of them, with settings of its own (one test USB
# camera, registered as that RKA310, and the wireless camera registered and
# placed in the two slots).
# The user's settings are never touched. Ctrl+C stops everything it started.
#
#   BUILD_DIR=build scripts/demo.sh
#
# MAVO_DEMO_DIR names the folder to work in (default: a new temporary one,
# removed at the end); the program's log is written under it. A kept folder
# keeps its settings for the next run, which uses its registrations again.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "$root" && cd "${BUILD_DIR:-build}" && pwd)
ssid=NOLT_DEMO0001

for tool in "$build/mavo-camera-manager" "$build/mavo-camera-simulator" "$build/mavo-demo-settings"; do
    [[ -x $tool ]] || { echo "demo: $tool is missing; build first (cmake --build ${BUILD_DIR:-build})" >&2; exit 1; }
done
[[ -f $build/tests/gstplugins/libgstmavotestdevices.so ]] || {
    echo "demo: the test camera plug-in is missing; cmake --build ${BUILD_DIR:-build} --target gstmavotestdevices" >&2
    exit 1
}

if [[ -n ${MAVO_DEMO_DIR:-} ]]; then
    work=$MAVO_DEMO_DIR
    mkdir -p "$work"
    keep_work=1
else
    work=$(mktemp -d /tmp/mavo-demo-XXXXXX)
    keep_work=0
fi

# shellcheck source=scripts/peers.sh
source "$root/scripts/peers.sh"
cleanup() {
    trap - INT TERM EXIT
    peers_cleanup
    if [[ $keep_work == 0 ]]; then
        rm -rf "$work"
    fi
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Everything the program and its peers write stays in the demo's folder.
peers_init "$work" "$build"
peers_start_system_bus
peers_start_networkmanager "$ssid" joined
peers_start_camera_simulator "$ssid"
http_port=$peers_http_port
rtsp_port=$peers_rtsp_port
peers_use_test_cameras 'NOLT CAMERA|/dev/video7;AV.IO HD|/dev/video8||jpeg'
# The RKA310's settings port, where the system lets it be shown (a mount
# namespace of its own, scripts/peers.sh).
if peers_can_show_settings_port; then
    peers_start_settings_port
fi

"$build/mavo-demo-settings" --wired-path /dev/video7 --wired-model RKA310 --ssid "$ssid" \
    --rtsp-url "rtsp://127.0.0.1:$rtsp_port/live" >"$work/settings.out"

echo "demo: camera simulator http://127.0.0.1:$http_port rtsp://127.0.0.1:$rtsp_port/live, network $ssid"
echo "demo: settings and logs in $work (Ctrl+C ends the demo)"
# A registered USB camera is paired with its device again after every start.
echo "demo: choose \"NOLT CAMERA\" for the camera with S/N 20250001 in the reconnect prompt to see it stream"
peers_program_command
# The tests drive the program through a preloaded library.
if [[ -n ${MAVO_DEMO_PRELOAD:-} ]]; then
    peers_command=(env LD_PRELOAD="$MAVO_DEMO_PRELOAD" "${peers_command[@]}")
fi
"${peers_command[@]}" &
peers_pids+=($!)
wait "${peers_pids[-1]}"
