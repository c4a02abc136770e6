#!/usr/bin/env bash
# scripts/demo.sh keeps MAVO_DEMO_DIR between runs: the demo's settings
# written a second time into the same folder keep the registrations of the
# first run (same ids, no second registration of a serial number), and the
# wireless camera follows its stream to the port of the new run.
set -uo pipefail

build=${BUILD_DIR:?BUILD_DIR names the build folder}
work=$(mktemp -d /tmp/mavo-demo-settings-XXXXXX)
trap 'rm -rf "$work"' EXIT
export MAVO_TEST_SETTINGS_DIR=$work/settings HOME=$work/home XDG_CONFIG_HOME=$work/config
export XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

fail() {
    echo "tst_demo_settings_again: FAIL: $*" >&2
    for f in "$work"/run*.out "$work"/run*.err; do
        [[ -f $f ]] && { echo "--- $f"; cat "$f"; } >&2
    done
    exit 1
}

run() {
    local name=$1 port=$2
    "$build/mavo-demo-settings" --wired-path /dev/video7 --wired-model RKA310 --ssid NOLT_DEMO0001 \
        --rtsp-url "rtsp://127.0.0.1:$port/live" >"$work/$name.out" 2>"$work/$name.err" \
        || fail "run $name ended with $?"
}

field() { sed -n "s/^$1=\([^ ]*\).*/\1/p" "$work/$2.out"; }

run run1 40001
wired1=$(field wired run1)
wireless1=$(field wireless run1)
[[ -n $wired1 && -n $wireless1 ]] || fail "the first run registered nothing"

# The next run's simulator listens on another port.
run run2 40002
grep -q "^wired=$wired1 serial=20250001 path=/dev/video7 kept$" "$work/run2.out" \
    || fail "the USB camera's registration was not kept"
wireless2=$(field wireless run2)
[[ -n $wireless2 ]] || fail "the second run has no wireless camera"
grep -q "^wireless=.* kept$" "$work/run2.out" && fail "a wireless camera on a moved stream was kept"

# The same stream again: nothing changes.
run run3 40002
grep -q "^wireless=$wireless2 kept$" "$work/run3.out" || fail "the wireless camera was not kept"
grep -q "^wired=$wired1 .* kept$" "$work/run3.out" || fail "the USB camera was not kept on the third run"

settings=$XDG_CONFIG_HOME/MAVO/CameraManager/settings.json
[[ -s $settings ]] || fail "no settings file"
grep -q '40002/live' "$settings" || fail "the settings do not name the new stream"
grep -q '40001/live' "$settings" && fail "the settings still name the old stream"
[[ $(grep -o '"20250001"' "$settings" | wc -l) -eq 1 ]] || fail "the USB camera is not registered once"
echo "tst_demo_settings_again: the kept registrations were used again"
