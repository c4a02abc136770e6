#!/usr/bin/env bash
# The whole program against gst-launch-1.0 on the same source, on a virtual
# display (Xvfb, software OpenGL), in alternated rounds: process CPU (from
# /proc/<pid>/stat over a fixed wall time), frames drawn per second per
# camera and resident memory. See bench/README.md.
#
#   BUILD_DIR=build bench/program_bench.sh [--cameras 1|2] [--size 1920x1080] [--seconds 10] [--rounds 3]
#                                         [--program path/to/mavo-camera-manager]
#
# The program runs with settings of its own: the test cameras of the test
# camera plug-in registered and placed in the slots, paired in the reconnect
# prompt by the UI driver as a person would. bench/libmavo_benchprobe.so,
# preloaded too, counts the frames its window draws with a new image of each
# camera. gst-launch-1.0 shows the same test source (videotestsrc, the same
# caps) through videoconvert in ximagesink, counted by fpsdisplaysink. ffplay
# is measured as well when it is installed (CPU and memory only).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "$root" && cd "${BUILD_DIR:-build}" && pwd)
cameras=1 size=1920x1080 seconds=10 rounds=3 program=$build/mavo-camera-manager warmup=3
while (($#)); do
    case $1 in
    --cameras) cameras=$2; shift 2 ;;
    --size) size=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --program) program=$(realpath "$2"); shift 2 ;;
    --warmup) warmup=$2; shift 2 ;;
    *) echo "program_bench: unknown option $1" >&2; exit 2 ;;
    esac
done
width=${size%x*} height=${size#*x}
caps="video/x-raw,format=YUY2,width=$width,height=$height,framerate=30/1"
for tool in "$program" "$build/mavo-demo-settings" "$build/tests/libmavo_uidriver.so" \
    "$build/bench/libmavo_benchprobe.so" "$build/tests/gstplugins/libgstmavotestdevices.so"; do
    [[ -e $tool ]] || { echo "program_bench: $tool is missing; build first" >&2; exit 1; }
done
clk=$(getconf CLK_TCK)
top=$(mktemp -d /tmp/mavo-program-bench-XXXXXX)
trap 'rm -rf "$top"' EXIT

# CPU ticks (user + system) of a process.
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
rss_mb() { awk '/^VmRSS:/ {printf "%d", $2 / 1024}' "/proc/$1/status"; }
# The Xvfb of an xvfb-run (its child process of that name).
xserver_of() { pgrep -P "$1" -x Xvfb || true; }

# Measures a running process: prints "cpu=<cores> main=<cores> xserver=<cores>
# rss=<MB>", main being its first thread (the program's GUI thread).
measure_pid() {
    local pid=$1 xpid=$2 t0 t1 m0 m1 x0=0 x1=0
    t0=$(ticks "$pid"); m0=$(ticks "$pid/task/$pid"); [[ -n $xpid ]] && x0=$(ticks "$xpid")
    local s0=$EPOCHREALTIME
    sleep "$seconds"
    t1=$(ticks "$pid"); m1=$(ticks "$pid/task/$pid"); [[ -n $xpid ]] && x1=$(ticks "$xpid")
    local s1=$EPOCHREALTIME
    awk -v a="$t0" -v b="$t1" -v ma="$m0" -v mb="$m1" -v xa="$x0" -v xb="$x1" -v w0="$s0" -v w1="$s1" -v hz="$clk" \
        -v rss="$(rss_mb "$pid")" 'BEGIN { w = w1 - w0
            printf "cpu=%.3f main=%.3f xserver=%.3f rss=%d", (b - a) / hz / w, (mb - ma) / hz / w, (xb - xa) / hz / w, rss }'
}

run_program() {
    local work=$top/program-$1
    mkdir -p "$work"
    (
        # shellcheck source=scripts/peers.sh
        source "$root/scripts/peers.sh"
        trap peers_cleanup EXIT
        peers_init "$work" "$build"
        peers_start_system_bus
        peers_start_networkmanager NOLT_BENCH0001 joined
        local list="NOLT CAMERA|/dev/video7|$caps" pairs="20250001=NOLT CAMERA" slots=slot-1
        local paths=(--wired-path /dev/video7)
        if ((cameras > 1)); then
            list+=";AV.IO HD|/dev/video8|$caps" pairs+=";20250003=AV.IO HD" slots+=,slot-2
            paths+=(--wired-path /dev/video8)
        fi
        peers_use_test_cameras "$list"
        "$build/mavo-demo-settings" "${paths[@]}" --no-wireless >"$work/settings.out"
        export MAVO_UI_DRIVER_SCRIPT=$root/tests/e2e/scenarios/pair-wired.js MAVO_UI_DRIVER_RESULT=$work/driver.txt
        export MAVO_UI_DRIVER_OUT=$work MAVO_PAIR_DEVICES=$pairs MAVO_PAIR_STREAMING_SLOTS=$slots
        export MAVO_PAIR_SCREENSHOT=page.png MAVO_BENCH_PROBE_OUT=$work/probe.txt
        xvfb-run -a -s "-screen 0 1600x1000x24" bash -c 'echo $PPID >"$0"; exec env LD_PRELOAD="$1" "$2"' \
            "$work/xvfb-run.pid" "$build/tests/libmavo_uidriver.so $build/bench/libmavo_benchprobe.so" "$program" \
            >"$work/program.out" 2>&1 &
        peers_pids+=($!)
        for _ in $(seq 600); do [[ -s $work/driver.txt ]] && break; sleep 0.1; done
        if [[ $(cat "$work/driver.txt" 2>/dev/null) != PASS ]]; then
            echo "program: the cameras were not paired ($(cat "$work/driver.txt" 2>/dev/null))" >&2
            tail -n 20 "$work/program.out" >&2
            exit 1
        fi
        sleep "$warmup"
        local pid xpid before after
        pid=$(sed -n 's/^pid=\([0-9]*\).*/\1/p' "$work/probe.txt")
        xpid=$(xserver_of "$(cat "$work/xvfb-run.pid")")
        before=$(cat "$work/probe.txt")
        local figures
        figures=$(measure_pid "$pid" "$xpid")
        after=$(cat "$work/probe.txt")
        # Frames drawn per camera over the probe's own time between the lines.
        awk -v a="$before" -v b="$after" -v figures="$figures" 'BEGIN {
            n = split(a, x, " "); for (i = 1; i <= n; i++) { split(x[i], kv, "="); A[kv[1]] = kv[2] }
            n = split(b, y, " "); for (i = 1; i <= n; i++) { split(y[i], kv, "="); B[kv[1]] = kv[2] }
            w = (B["ms"] - A["ms"]) / 1000; out = ""
            for (k in B) if (k ~ /^cam_/) out = out sprintf(" drawn[%s]=%.2f", k, (B[k] - A[k]) / w)
            printf "program  %s%s\n", figures, out }'
        kill -TERM "$pid" 2>/dev/null || true
        for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    )
}

run_gst() {
    local work=$top/gst-$1 chains="" i
    mkdir -p "$work"
    for ((i = 1; i <= cameras; i++)); do
        chains+=" videotestsrc is-live=true ! $caps ! videoconvert !"
        chains+=" fpsdisplaysink name=fps$i video-sink=ximagesink text-overlay=false"
    done
    # shellcheck disable=SC2086
    xvfb-run -a -s "-screen 0 1600x1000x24" bash -c 'echo $PPID >"$0"; echo $$ >"$0.gst"; shift; exec "$@"' \
        "$work/xvfb-run.pid" -- gst-launch-1.0 -v $chains >"$work/gst.out" 2>&1 &
    local runner=$!
    for _ in $(seq 100); do grep -q 'rendered:' "$work/gst.out" 2>/dev/null && break; sleep 0.1; done
    sleep "$warmup"
    local pid xpid figures
    pid=$(cat "$work/xvfb-run.pid.gst")
    xpid=$(xserver_of "$(cat "$work/xvfb-run.pid")")
    local s0=$EPOCHREALTIME
    local before after
    before=$(grep -o 'fps[0-9]*.*rendered: [0-9]*' "$work/gst.out" | sed 's/.*\(fps[0-9]*\).*rendered: \([0-9]*\)/\1=\2/' | tail -n 20)
    figures=$(measure_pid "$pid" "$xpid")
    after=$(grep -o 'fps[0-9]*.*rendered: [0-9]*' "$work/gst.out" | sed 's/.*\(fps[0-9]*\).*rendered: \([0-9]*\)/\1=\2/' | tail -n 20)
    local s1=$EPOCHREALTIME out=""
    for ((i = 1; i <= cameras; i++)); do
        local a b
        a=$(grep "^fps$i=" <<<"$before" | tail -n1 | cut -d= -f2)
        b=$(grep "^fps$i=" <<<"$after" | tail -n1 | cut -d= -f2)
        out+=$(awk -v a="${a:-0}" -v b="${b:-0}" -v w0="$s0" -v w1="$s1" -v i="$i" \
            'BEGIN { printf " drawn[fps%s]=%.2f", i, (b - a) / (w1 - w0) }')
    done
    echo "gst      $figures$out"
    kill -INT "$pid" 2>/dev/null || true
    wait "$runner" 2>/dev/null || true
}

# ffplay, where installed.
run_other() {
    local name=$1 work=$top/$1-$2
    mkdir -p "$work"
    # ffplay has no videotestsrc: its own test picture at the same size,
    # rate and pixel format.
    local command=(ffplay -hide_banner -loglevel error -f lavfi
        -i "testsrc2=size=${width}x${height}:rate=30,format=yuyv422")
    xvfb-run -a -s "-screen 0 1600x1000x24" bash -c 'echo $PPID >"$0"; echo $$ >"$0.pid"; shift; exec "$@"' \
        "$work/xvfb-run.pid" -- "${command[@]}" >"$work/out" 2>&1 &
    local runner=$!
    sleep "$((warmup + 1))"
    local pid xpid
    pid=$(cat "$work/xvfb-run.pid.pid")
    xpid=$(xserver_of "$(cat "$work/xvfb-run.pid")")
    echo "$name $(measure_pid "$pid" "$xpid")"
    kill -TERM "$pid" 2>/dev/null || true
    wait "$runner" 2>/dev/null || true
}

echo "program_bench cameras=$cameras size=$size seconds=$seconds rounds=$rounds program=$program"
results=$top/results.txt
for ((r = 1; r <= rounds; r++)); do
    if ((r % 2)); then order=(program gst); else order=(gst program); fi
    for side in "${order[@]}"; do
        if [[ $side == program ]]; then
            run_program "$r" | tee -a "$results"
        else
            run_gst "$r" | tee -a "$results"
        fi
    done
    ((cameras == 1)) && command -v ffplay >/dev/null && run_other ffplay "$r" | tee -a "$results"
done

# Medians over the rounds, and the program's ratios to gst-launch.
awk '
function median(list, n,    i, j, t, v) {
    n = split(list, v, " ")
    for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (v[j] < v[i]) { t = v[i]; v[i] = v[j]; v[j] = t }
    return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
}
{
    side = $1; drawn = ""
    for (i = 2; i <= NF; i++) {
        split($i, kv, "=")
        if (kv[1] ~ /^drawn/) { d[side] = d[side] " " kv[2]; continue }
        m[side, kv[1]] = m[side, kv[1]] " " kv[2]
    }
    sides[side] = 1
}
END {
    for (s in sides)
        printf "median %-8s cpu=%.3f cores  main thread=%.3f cores  xserver=%.3f cores  rss=%d MB  drawn per camera=%.2f fps\n", s,
            median(m[s, "cpu"]), median(m[s, "main"]), median(m[s, "xserver"]), median(m[s, "rss"]), median(d[s])
    if (("program" in sides) && ("gst" in sides))
        printf "ratio program/gst-launch: cpu=%.3f  cpu with the X server=%.3f  rss=%.3f\n",
            median(m["program", "cpu"]) / median(m["gst", "cpu"]),
            (median(m["program", "cpu"]) + median(m["program", "xserver"])) / (median(m["gst", "cpu"]) + median(m["gst", "xserver"])),
            median(m["program", "rss"]) / median(m["gst", "rss"])
}' "$results"
