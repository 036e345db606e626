#!/usr/bin/env bash
# Compiles the suite's sources with g++ and the build's warnings as errors,
# checking them without generating code: the test build uses clang, and the tree
# must stay warning-free under both compilers. The deliverables, the platform
# layer, the emulators, the demo and the tools are checked; the tests and
# benchmarks, three times their size, only by the test build's clang (checking them
# too would take CI a third longer). The compile steps come from a g++
# configuration's compile_commands.json and run with -fsyntax-only, so nothing is
# linked and no generated source is needed. The deliverables' sources are checked
# each on its own, once (SUITE_SOURCES_ALONE, see cmake/Suite.cmake): no other
# build compiles a source alone, so only here is a source seen that leans on an
# include or a name of the sources batched with it. Every other target's sources
# are checked in one batch: with no code to generate, reading the shared headers is
# most of the work.
#   GCC_CHECK_TESTS  1 checks the tests and benchmarks too
#   SUITE_BUILD_DIR  where to configure (default build/gcc-check)
#   SUITE_JOBS       parallel steps (default: CMAKE_BUILD_PARALLEL_LEVEL, or the
#                    processor count)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${SUITE_BUILD_DIR:-build/gcc-check}
jobs=${SUITE_JOBS:-${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}}
tests=OFF
if [ "${GCC_CHECK_TESTS:-0}" = 1 ]; then tests=ON; fi
# No compiler cache: the steps' output is not kept.
cmake -S . -B "$build" -G Ninja -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ \
      -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g0 \
      -DCMAKE_C_COMPILER_LAUNCHER= -DCMAKE_CXX_COMPILER_LAUNCHER= \
      -DSUITE_SANITIZE=OFF -DSUITE_TESTS=$tests -DSUITE_BENCH=$tests -DSUITE_WERROR=ON \
      -DSUITE_FAST_LINKER=OFF -DCMAKE_UNITY_BUILD_BATCH_SIZE=0 -DSUITE_SOURCES_ALONE=ON \
      >/dev/null
python3 tools/syntax-check.py "$build/compile_commands.json" "$PWD" "$jobs"
