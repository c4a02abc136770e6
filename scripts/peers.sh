# The program's peers without hardware, all on loopback and in one folder;
# sourced by scripts/demo.sh and by the tests that run the whole program.
#
#   source scripts/peers.sh
#   peers_init "$work" "$build"      # isolated home, XDG folders, settings, registry
#   trap peers_cleanup EXIT
#   peers_start_system_bus
#   peers_start_networkmanager NOLT_X joined|visible
#   peers_start_camera_simulator NOLT_X [pattern]   # exports MAVO_CAMERA_*; requests logged
#   peers_use_test_cameras 'NOLT CAMERA|/dev/video7'
#   peers_start_settings_port             # socat pair + serial_register_sim
#   peers_program_command                 # the command that starts the program
#   peers_play scenario.js result.txt program.out 60 [VAR=value ...]   # under Xvfb, driven by the UI driver
#
# Everything started is remembered in peers_pids and ended by peers_cleanup
# in reverse order.

peers_pids=()
peers_namespace=()

peers_fail() {
    echo "peers: $*" >&2
    return 1
}

peers_init() {
    peers_work=$1
    peers_build=$2
    peers_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
    export HOME=$peers_work/home XDG_CONFIG_HOME=$peers_work/config XDG_DATA_HOME=$peers_work/data
    export XDG_CACHE_HOME=$peers_work/cache XDG_RUNTIME_DIR=$peers_work/runtime TMPDIR=$peers_work/tmp
    export MAVO_TEST_SETTINGS_DIR=$peers_work/settings GST_REGISTRY_1_0=$peers_work/gst-registry.bin
    mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR" "$TMPDIR" \
        "$MAVO_TEST_SETTINGS_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
    export MAVO_OS_RELEASE_FILE=${MAVO_OS_RELEASE_FILE:-$peers_root/tests/support/fixtures/os-release-ubuntu-24.04}
    # No session bus: a socket that is not there, so nothing autolaunches one.
    export DBUS_SESSION_BUS_ADDRESS=unix:path=$peers_work/no-session-bus
}

peers_cleanup() {
    local pid i
    for ((i = ${#peers_pids[@]} - 1; i >= 0; i--)); do
        kill -TERM "${peers_pids[i]}" 2>/dev/null || true
    done
    for pid in "${peers_pids[@]}"; do
        for _ in $(seq 50); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        kill -KILL "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    peers_pids=()
}

# Polls a condition (a command) every 0.1 s for up to $1 tenths of a second.
peers_wait() {
    local tenths=$1
    shift
    for _ in $(seq "$tenths"); do
        "$@" && return 0
        sleep 0.1
    done
    "$@"
}

# A private system bus; DBUS_SYSTEM_BUS_ADDRESS points at it.
peers_start_system_bus() {
    cat >"$peers_work/system-bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$peers_work/system_bus_socket</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*" eavesdrop="true"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
CONF
    dbus-daemon --config-file="$peers_work/system-bus.conf" --nofork --print-address=1 >"$peers_work/bus-address" &
    peers_pids+=($!)
    peers_wait 100 test -s "$peers_work/bus-address" || peers_fail "the private bus did not start" || return 1
    DBUS_SYSTEM_BUS_ADDRESS=$(head -n1 "$peers_work/bus-address")
    export DBUS_SYSTEM_BUS_ADDRESS
}

# The NetworkManager mock with one Wi-Fi device and the camera's access point
# (WPA2 with a pre-shared key). "joined": the PC is on the camera's network;
# "visible": the network is only seen, and a join goes through the mock.
peers_start_networkmanager() {
    local ssid=$1 mode=${2:-joined}
    # python-dbusmock is installed for the system interpreter.
    /usr/bin/python3 -m dbusmock --system --template networkmanager -l "$peers_work/nm-mock.log" >/dev/null &
    peers_pids+=($!)
    /usr/bin/python3 - "$ssid" "$mode" <<'PY'
import sys, time
import dbus
ssid, mode = sys.argv[1], sys.argv[2]
bus = dbus.SystemBus()
for _ in range(100):
    if bus.name_has_owner("org.freedesktop.NetworkManager"):
        break
    time.sleep(0.1)
else:
    sys.exit("peers: the NetworkManager mock did not appear")
mock = dbus.Interface(bus.get_object("org.freedesktop.NetworkManager", "/org/freedesktop"),
                      "org.freedesktop.DBus.Mock")
# Device states: 100 activated, 30 disconnected.
device = mock.AddWiFiDevice("wlan0", "wlan0", 100 if mode == "joined" else 30)
# Infrastructure mode (2), 2412 MHz, 54 Mbit/s, WPA2 with a pre-shared key.
ap = mock.AddAccessPoint(device, "camera", ssid, "02:00:00:00:00:01", 2, 2412, 54000, dbus.Byte(80), 0x100)
if mode == "joined":
    connection = mock.AddWiFiConnection(device, "camera", ssid, "")
    mock.AddActiveConnection([device], connection, ap, "camera", 2)
PY
}

# The wireless camera: its HTTP API (each request appended to
# camera-requests.log) and its RTSP stream (picture: a videotestsrc pattern).
peers_start_camera_simulator() {
    local ssid=$1 pattern=${2:-ball}
    "$peers_build/mavo-camera-simulator" --rtsp --ssid "$ssid" --rtsp-pattern "$pattern" \
        --request-log "$peers_work/camera-requests.log" \
        >"$peers_work/simulator.out" 2>"$peers_work/simulator.err" &
    peers_pids+=($!)
    peers_wait 100 grep -q '^rtsp-port=' "$peers_work/simulator.out" 2>/dev/null
    peers_http_port=$(sed -n 's/^http-port=\([0-9]*\).*/\1/p' "$peers_work/simulator.out")
    peers_rtsp_port=$(sed -n 's/^rtsp-port=\([0-9]*\).*/\1/p' "$peers_work/simulator.out")
    if [[ -z $peers_http_port || -z $peers_rtsp_port ]]; then
        cat "$peers_work/simulator.err" >&2
        peers_fail "the camera simulator did not start"
        return 1
    fi
    export MAVO_CAMERA_ADDRESS=127.0.0.1 MAVO_CAMERA_HTTP_PORT=$peers_http_port MAVO_CAMERA_RTSP_PORT=$peers_rtsp_port
}

# Test USB cameras through the test device plug-in.
peers_use_test_cameras() {
    export GST_PLUGIN_PATH=$peers_build/tests/gstplugins
    export MAVO_TEST_CAMERAS=$1
}

# Whether the settings port can be shown to the program as a USB serial port:
# that needs a mount namespace of its own, which root may make, and a normal
# user inside a user namespace of its own where the system allows those. Sets
# peers_namespace to the unshare command that makes it; fails, with the
# reason in peers_namespace_refusal, where neither is possible.
peers_can_show_settings_port() {
    peers_namespace=()
    peers_namespace_refusal=
    if ! command -v unshare >/dev/null; then
        peers_namespace_refusal="unshare (util-linux) is not installed"
        return 1
    fi
    if [[ $(id -u) == 0 ]] && unshare -m --propagation private true 2>/dev/null; then
        peers_namespace=(unshare -m --propagation private)
        return 0
    fi
    # The user is root only inside the namespace, and only over its mounts.
    if unshare --user --map-root-user -m --propagation private true 2>/dev/null; then
        peers_namespace=(unshare --user --map-root-user -m --propagation private)
        return 0
    fi
    peers_namespace_refusal="neither root nor an unprivileged user namespace (unshare --user) is available"
    return 1
}

# The wired camera's settings port: a socat pseudo-terminal pair with the
# serial register simulator on its far end, recording every frame it gets in
# settings-port-frames.txt. peers_program_command then shows the near end to
# the program as the USB serial port ttyUSB9 (1a86:7523).
peers_start_settings_port() {
    peers_settings_port=$peers_work/settings-port
    peers_settings_frames=$peers_work/settings-port-frames.txt
    socat "pty,raw,echo=0,link=$peers_settings_port" "pty,raw,echo=0,link=$peers_work/settings-port-sim" &
    peers_pids+=($!)
    peers_wait 100 test -e "$peers_work/settings-port-sim" || peers_fail "socat did not make the port pair" || return 1
    "$peers_build/tests/serial_register_sim" --port "$peers_work/settings-port-sim" --record "$peers_settings_frames" \
        >"$peers_work/serial-sim.out" 2>&1 &
    peers_pids+=($!)
}

# The program's command line: in a mount namespace that shows the settings
# port when one was started, else the program itself.
peers_program_command() {
    peers_command=("$peers_build/mavo-camera-manager")
    if [[ -n ${peers_settings_port:-} ]]; then
        # libudev is told to read the namespace's own device entries (tmpfs).
        [[ ${#peers_namespace[@]} -gt 0 ]] || peers_can_show_settings_port || return 1
        peers_command=(env SYSTEMD_DEVICE_VERIFY_SYSFS=0 "${peers_namespace[@]}"
            bash "$peers_root/scripts/settings-port-namespace.sh" "$peers_work/settings-port-ns" "$peers_settings_port"
            "${peers_command[@]}")
    fi
}

# Runs the program (peers_program_command) on a virtual display with the UI
# driver playing a scenario: peers_play <scenario> <result file> <output file>
# <seconds> [VAR=value ...]. Returns the program's exit code; the result file
# then holds PASS or the failed step.
peers_play() {
    local scenario=$1 result=$2 output=$3 limit=$4
    shift 4
    rm -f "$result"
    # The display's authority file lies in the work folder: xvfb-run's own
    # temporary folder for it fails to be removed now and then when the
    # program ends soon after its start, and xvfb-run then ends with 5.
    env "$@" MAVO_UI_DRIVER_SCRIPT="$scenario" MAVO_UI_DRIVER_RESULT="$result" \
        timeout -k 5 "$limit" xvfb-run -a -f "$peers_work/xvfb-auth" -s "-screen 0 1600x1000x24" \
        env LD_PRELOAD="$peers_build/tests/libmavo_uidriver.so" "${peers_command[@]}" >"$output" 2>&1
}

# Prints the QML warnings (a document's address, a line and the message) that
# a program's output holds; succeeds only when there is none.
peers_no_qml_warnings() {
    ! grep -E '^(qrc|file):[^ ]*\.qml(:[0-9]+)*: ' "$1"
}
