#!/usr/bin/env bash
# The whole program without any camera, on loopback and without root: the
# camera simulator with its RTSP stream, a private system bus whose
# NetworkManager mock shows the PC joined to the camera's network
# "NOLT_DEMO0001", two test USB cameras through the test device plug-in, and
# the program pointed at all of them, with settings of its own (one test USB
# camera and the wireless camera registered and placed in the two slots).
# The user's settings are never touched. Ctrl+C stops everything it started.
#
#   BUILD_DIR=build scripts/demo.sh
#
# MAVO_DEMO_DIR names the folder to work in (default: a new temporary one,
# removed at the end); the program's log is written under it.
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

pids=()
cleanup() {
    trap - INT TERM EXIT
    local pid
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        pid=${pids[i]}
        kill -TERM "$pid" 2>/dev/null || true
    done
    for pid in "${pids[@]}"; do
        for _ in $(seq 50); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        kill -KILL "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    if [[ $keep_work == 0 ]]; then
        rm -rf "$work"
    fi
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Everything the program and its peers write stays in the demo's folder.
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache
export XDG_RUNTIME_DIR=$work/runtime TMPDIR=$work/tmp MAVO_TEST_SETTINGS_DIR=$work/settings
export GST_REGISTRY_1_0=$work/gst-registry.bin
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR" "$TMPDIR" \
    "$MAVO_TEST_SETTINGS_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
export MAVO_OS_RELEASE_FILE=${MAVO_OS_RELEASE_FILE:-$root/tests/support/fixtures/os-release-ubuntu-24.04}

# A private system bus with the NetworkManager mock on it.
cat >"$work/system-bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$work/system_bus_socket</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*" eavesdrop="true"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
CONF
dbus-daemon --config-file="$work/system-bus.conf" --nofork --print-address=1 >"$work/bus-address" &
pids+=($!)
for _ in $(seq 100); do [[ -s $work/bus-address ]] && break; sleep 0.1; done
DBUS_SYSTEM_BUS_ADDRESS=$(head -n1 "$work/bus-address")
[[ -n $DBUS_SYSTEM_BUS_ADDRESS ]] || { echo "demo: the private bus did not start" >&2; exit 1; }
export DBUS_SYSTEM_BUS_ADDRESS
# No session bus: a socket that is not there, so nothing autolaunches one.
export DBUS_SESSION_BUS_ADDRESS=unix:path=$work/no-session-bus

# python-dbusmock is installed for the system interpreter.
/usr/bin/python3 -m dbusmock --system --template networkmanager -l "$work/nm-mock.log" >/dev/null &
pids+=($!)
/usr/bin/python3 - "$ssid" <<'PY'
import sys, time
import dbus
ssid = sys.argv[1]
bus = dbus.SystemBus()
for _ in range(100):
    if bus.name_has_owner("org.freedesktop.NetworkManager"):
        break
    time.sleep(0.1)
else:
    sys.exit("demo: the NetworkManager mock did not appear")
mock = dbus.Interface(bus.get_object("org.freedesktop.NetworkManager", "/org/freedesktop"),
                      "org.freedesktop.DBus.Mock")
device = mock.AddWiFiDevice("wlan0", "wlan0", 100)
# Infrastructure mode (2), 2412 MHz, 54 Mbit/s, WPA2 with a pre-shared key.
ap = mock.AddAccessPoint(device, "demo", ssid, "02:00:00:00:00:01", 2, 2412, 54000, dbus.Byte(80), 0x100)
connection = mock.AddWiFiConnection(device, "demo", ssid, "")
mock.AddActiveConnection([device], connection, ap, "demo", 2)
PY

# The wireless camera: its HTTP API and its RTSP stream.
"$build/mavo-camera-simulator" --rtsp --ssid "$ssid" >"$work/simulator.out" 2>"$work/simulator.err" &
pids+=($!)
for _ in $(seq 100); do grep -q '^rtsp-port=' "$work/simulator.out" 2>/dev/null && break; sleep 0.1; done
http_port=$(sed -n 's/^http-port=\([0-9]*\).*/\1/p' "$work/simulator.out")
rtsp_port=$(sed -n 's/^rtsp-port=\([0-9]*\).*/\1/p' "$work/simulator.out")
[[ -n $http_port && -n $rtsp_port ]] || { echo "demo: the camera simulator did not start" >&2; cat "$work/simulator.err" >&2; exit 1; }
export MAVO_CAMERA_ADDRESS=127.0.0.1 MAVO_CAMERA_HTTP_PORT=$http_port MAVO_CAMERA_RTSP_PORT=$rtsp_port

# Two test USB cameras.
export GST_PLUGIN_PATH=$build/tests/gstplugins
export MAVO_TEST_CAMERAS='NOLT CAMERA|/dev/video7;AV.IO HD|/dev/video8||jpeg'

"$build/mavo-demo-settings" --wired-path /dev/video7 --ssid "$ssid" \
    --rtsp-url "rtsp://127.0.0.1:$rtsp_port/live" >"$work/settings.out"

echo "demo: camera simulator http://127.0.0.1:$http_port rtsp://127.0.0.1:$rtsp_port/live, network $ssid"
echo "demo: settings and logs in $work (Ctrl+C ends the demo)"
"$build/mavo-camera-manager" &
pids+=($!)
wait "${pids[-1]}"
