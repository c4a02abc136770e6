#!/usr/bin/env bash
# The whole program as a person uses it: the real program under Xvfb with the
# peers of scripts/demo.sh (camera simulator with RTSP, NetworkManager mock
# on a private system bus showing the camera's network, a test USB camera,
# the serial register simulator as the RKA310's settings port), driven by
# the UI driver through two scenarios:
#   first.js    registers both cameras through the wizard, streams them in
#               the dual grid, changes a wired and a wireless image setting,
#               records both, switches the language, folds the device panel
#               and closes the window;
#   restart.js  finds all of it again (pairing the wired camera through the
#               reconnect prompt), then provokes the disk-full dialog.
# Between and after them this script checks what the peers received, the
# recordings and that nothing it started is left running. Screenshots go to
# MAVO_E2E_SCREENSHOTS (default: <build>/e2e-screenshots); MAVO_E2E_KEEP=1
# keeps the work folder (program output, peers' records, settings).
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=$(cd "${BUILD_DIR:-$root/build}" && pwd)
work=$(mktemp -d /tmp/mavo-e2e-XXXXXX)
ssid=NOLT_E2E00001
export MAVO_E2E_SCREENSHOTS=${MAVO_E2E_SCREENSHOTS:-$build/e2e-screenshots}
mkdir -p "$MAVO_E2E_SCREENSHOTS"

# shellcheck source=scripts/peers.sh
source "$root/scripts/peers.sh"
finish() {
    peers_cleanup
    [[ -n ${MAVO_E2E_KEEP:-} ]] || rm -rf "$work"
}
trap finish EXIT

fail() {
    echo "tst_endtoend: FAIL: $*" >&2
    [[ -f $work/program.out ]] && grep -v '^font-' "$work/program.out" | tail -n 40 >&2
    exit 1
}

# The settings port needs a mount namespace (scripts/peers.sh says which
# kinds). Where the system allows none, the test is skipped with the reason
# (exit code 77, ctest's SKIP_RETURN_CODE), unless MAVO_E2E_REQUIRE_NAMESPACE
# is set, as CI sets it, which makes that a failure.
if ! peers_can_show_settings_port; then
    [[ -n ${MAVO_E2E_REQUIRE_NAMESPACE:-} ]] && fail "the settings port needs a mount namespace: $peers_namespace_refusal"
    echo "tst_endtoend: SKIP: the settings port needs a mount namespace: $peers_namespace_refusal"
    exit 77
fi

peers_init "$work" "$build"
peers_start_system_bus || fail "no system bus"
peers_start_networkmanager "$ssid" visible || fail "no NetworkManager mock"
peers_start_camera_simulator "$ssid" colors || fail "no camera simulator"
# The RKA310 reaches the PC through a capture adapter.
peers_use_test_cameras 'AV.IO HD|/dev/video8'
peers_start_settings_port || fail "no settings port"
# The folder a person picks as the recording folder in the folder dialog.
mkdir -p "$HOME/Videos/MAVO/Recordings/Clips"
peers_program_command

export QT_QPA_PLATFORM=xcb MAVO_E2E_WORK=$work MAVO_E2E_SSID=$ssid
unset QT_QUICK_CONTROLS_HOVER_ENABLED

# Plays one scenario on the program; the result file must say PASS and the
# program must end by itself with exit code 0.
play() {
    local scenario=$1
    shift
    echo "tst_endtoend: $scenario"
    peers_play "$root/tests/e2e/scenarios/$scenario" "$work/result.txt" "$work/program.out" 150 "$@"
    local status=$?
    grep '^ui-driver:' "$work/program.out" | tail -n 3
    local result
    result=$(cat "$work/result.txt" 2>/dev/null || echo "no result (exit code $status)")
    [[ $result == PASS ]] || fail "$scenario: $result"
    ((status == 0)) || fail "$scenario: the program ended with $status after the window's close"
    peers_no_qml_warnings "$work/program.out" || fail "$scenario: the program's QML wrote warnings"
}

started=$SECONDS
play first.js

# The wired setting reached the camera's settings port as register writes,
# the wireless one the camera's HTTP API as a POST.
grep -q '^02 10 ' "$peers_settings_frames" || fail "the settings port received no register write"
grep -q '^POST /httpapi/disp ' "$work/camera-requests.log" || fail "the camera received no image-setting POST"

# Two recordings that GStreamer plays, each with its metadata, in the folder
# the page showed.
folder=$(sed -n 's/^ui-driver: .* recording-folder=//p' "$work/program.out")
[[ -d $folder ]] || fail "the page showed no recording folder ($folder)"
[[ $folder == "$HOME/Videos/MAVO/Recordings/Clips" ]] || fail "the recording folder is $folder, not the chosen Clips"
mapfile -t movies < <(find "$folder" -name '*.mp4' | sort)
((${#movies[@]} == 2)) || fail "expected two recordings, found: ${movies[*]:-none}"
for movie in "${movies[@]}"; do
    facts=$(gst-discoverer-1.0 "$movie" 2>&1)
    grep -Eq 'video #[0-9]+: H.264' <<<"$facts" || fail "$movie has no H.264 video: $facts"
    grep -Eq 'Duration: 0:00:0[1-9]|Duration: 0:00:[1-5][0-9]' <<<"$facts" || fail "$movie is shorter than a second: $facts"
done
mapfile -t metadata < <(find "$XDG_DATA_HOME/MAVO/CameraManager/recording-meta" -name '*.json' 2>/dev/null | sort)
((${#metadata[@]} == 2)) || fail "expected two metadata files, found: ${metadata[*]:-none}"
for movie in "${movies[@]}"; do
    name=$(basename "$movie")
    grep -lq "$name" "${metadata[@]}" || fail "no metadata names $name"
done

play restart.js MAVO_RECORDING_DISK_LOW=fail MAVO_E2E_FOLDER="$folder"
echo "tst_endtoend: both runs passed in $((SECONDS - started)) s"

peers_cleanup
sleep 0.5
# Every process started here carries this HOME; this script and its own
# shells (the checker's ancestors) carry it too and do not count.
left=$(/usr/bin/python3 - "$HOME" <<'PY'
import os, sys
mine, pid = set(), os.getpid()
while pid > 1:
    mine.add(pid)
    with open(f"/proc/{pid}/stat") as f:
        pid = int(f.read().rsplit(")", 1)[1].split()[1])
needle = b"HOME=" + sys.argv[1].encode()
for entry in os.listdir("/proc"):
    if not entry.isdigit() or int(entry) in mine:
        continue
    try:
        with open(f"/proc/{entry}/environ", "rb") as f:
            if needle in f.read().split(b"\0"):
                with open(f"/proc/{entry}/cmdline", "rb") as c:
                    print(entry, c.read().replace(b"\0", b" ").decode(errors="replace"))
    except OSError:
        pass
PY
)
[[ -z $left ]] || fail "processes left behind: $left"
echo "tst_endtoend: nothing left running"
