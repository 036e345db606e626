#!/usr/bin/env bash
# Sets up the machine, builds the suite and runs the demo on a fresh machine
# root with emulated devices.
#   SUITE_BUILD_DIR  the demo build's folder (default build/demo)
#   SUITE_JOBS       parallel build steps (default: CMAKE_BUILD_PARALLEL_LEVEL, or
#                    the processor count)
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
build=${SUITE_BUILD_DIR:-build/demo}
jobs=${SUITE_JOBS:-${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSUITE_TESTS=OFF >/dev/null
cmake --build "$build" -j "$jobs"
root=$(mktemp -d /tmp/suite-demo-XXXXXX)
trap 'rm -rf "$root"' EXIT
PLATFORM_ROOT="$root" "$build/bin/suite-demo" "$@"
