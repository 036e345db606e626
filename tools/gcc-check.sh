#!/usr/bin/env bash
# Compiles every source of the tree with g++ and the build's warnings as errors,
# checking it without generating code: the test build uses clang, and the tree
# must stay warning-free under both compilers. Each compile step is run with
# -fsyntax-only and leaves an empty object, so only objects are built, never
# linked.
#   SUITE_BUILD_DIR  where to configure (default build/gcc-check)
#   SUITE_JOBS       parallel steps (default: CMAKE_BUILD_PARALLEL_LEVEL, or the
#                    processor count)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${SUITE_BUILD_DIR:-build/gcc-check}
jobs=${SUITE_JOBS:-${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}}
launcher=$PWD/tools/syntax-only.sh
# No precompiled headers: a check leaves none to use.
cmake -S . -B "$build" -G Ninja -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ \
      -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g0 \
      -DCMAKE_C_COMPILER_LAUNCHER="$launcher" -DCMAKE_CXX_COMPILER_LAUNCHER="$launcher" \
      -DSUITE_SANITIZE=OFF -DSUITE_TESTS=ON -DSUITE_BENCH=ON -DSUITE_WERROR=ON \
      -DSUITE_OBJECT_PCH=OFF -DSUITE_TEST_PCH=OFF >/dev/null
# Every object, and what they are made from (generated sources), but no link.
mapfile -t objects < <(ninja -C "$build" -t targets all | sed -n 's/^\(.*\.o\): .*/\1/p')
ninja -C "$build" -j "$jobs" "${objects[@]}"
echo "g++ check: ${#objects[@]} compile steps without warnings"
