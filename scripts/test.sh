#!/usr/bin/env bash
# Runs every test of the build folder (default ./build) on Qt's offscreen
# platform. Tests start the peers they need themselves (camera simulators,
# socat serial pairs, a private D-Bus with a NetworkManager mock).
#
# A build folder configured with -DMAVO_SANITIZE=ON runs under AddressSanitizer
# and UndefinedBehaviorSanitizer: any report, in a test or in a program a test
# starts, fails the run. Left out there: tst_crashbacktrace (the sanitizer owns
# the fault signals the crash handler is tested with) and the resident-memory
# bounds of the unplug cycles (MAVO_TEST_SKIP_RSS_BOUNDS; the sanitizer's
# quarantine holds freed memory on purpose); the GUI-thread gap bound of the
# discovery test is doubled (MAVO_TEST_SLOWDOWN).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${BUILD_DIR:-build}"
export QT_QPA_PLATFORM=offscreen
export QT_QUICK_BACKEND=software
# Nothing in a test may reach a real camera network.
export MAVO_CAMERA_ADDRESS=127.0.0.1
# This machine is Debian, which the program refuses to run on: every program
# run sees an Ubuntu LTS release instead.
export MAVO_OS_RELEASE_FILE="${MAVO_OS_RELEASE_FILE:-$PWD/tests/support/fixtures/os-release-ubuntu-24.04}"

extra=()
reports=""
if grep -q '^MAVO_SANITIZE:BOOL=ON$' "$BUILD_DIR/CMakeCache.txt" 2>/dev/null; then
  reports="$(cd "$BUILD_DIR" && pwd)/sanitizer-reports"
  rm -rf "$reports"
  mkdir -p "$reports"
  # ASan's reports also go to files, so that one from a program whose exit
  # status a test does not look at still fails the run; UBSan's go to the
  # standard error of the process they stop.
  #
  # Leak detection is off: Qt, fontconfig, GStreamer and Mesa keep
  # allocations for the life of the process, and Debian builds them without
  # frame pointers, so a leak's stack ends at their first frame and cannot be
  # told from the program's own allocations made through them; a suppression
  # by library would hide the program's leaks as well. The unplug and
  # start/stop cycle tests bound the memory growth in the normal build.
  #
  # verify_asan_link_order=0: the end-to-end tests preload the UI driver ahead
  # of the program, which links the sanitizer's run time itself.
  export ASAN_OPTIONS="halt_on_error=1:detect_leaks=0:verify_asan_link_order=0:log_path=$reports/asan"
  export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
  # GLib's slice allocator would hide GStreamer's small objects from ASan.
  export G_SLICE=always-malloc
  # gst-plugin-scanner is built without the sanitizers and cannot load the
  # test cameras' plug-in, which is built with them: scan in the process.
  export GST_REGISTRY_FORK=no
  export MAVO_TEST_SKIP_RSS_BOUNDS=1
  # Instrumented code runs about half as fast: bounds a test sets on the
  # time of the program's own work grow by this factor.
  export MAVO_TEST_SLOWDOWN=2
  extra+=(-E '^tst_crashbacktrace$')
  echo "sanitizer run: tst_crashbacktrace and the resident-memory bounds are left out, time bounds doubled; reports in $reports"
fi

status=0
ctest --test-dir "$BUILD_DIR" --output-on-failure --no-tests=error -j"$(nproc)" "${extra[@]}" "$@" || status=$?
if [ -n "$reports" ] && [ -n "$(ls -A "$reports")" ]; then
  for f in "$reports"/*; do
    echo "==== sanitizer report $f"
    cat "$f"
  done
  echo "sanitizer reports found" >&2
  status=1
fi
exit "$status"
