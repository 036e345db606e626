#!/usr/bin/env bash
# Sets up the machine, builds the suite and runs the demo on a fresh machine
# root with emulated devices.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
build=${SUITE_BUILD_DIR:-build/demo}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSUITE_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"
root=$(mktemp -d /tmp/suite-demo-XXXXXX)
trap 'rm -rf "$root"' EXIT
PLATFORM_ROOT="$root" "$build/bin/suite-demo" "$@"
