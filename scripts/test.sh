#!/usr/bin/env bash
# Runs every test of the build folder (default ./build) on Qt's offscreen
# platform. Tests start the peers they need themselves (camera simulators,
# socat serial pairs, a private D-Bus with a NetworkManager mock).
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
ctest --test-dir "$BUILD_DIR" --output-on-failure --no-tests=error -j"$(nproc)" "$@"
