#!/usr/bin/env bash
# Sets up the machine, builds the suite with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, runs every test under CTest, checks that the tree
# also compiles warning-free with g++, and runs the fuzz targets.
#   SUITE_BUILD_DIR  the test build's folder (default build/test)
#   SUITE_JOBS       parallel build steps (default: CMAKE_BUILD_PARALLEL_LEVEL, or
#                    the processor count); CTest runs twice as many tests at once
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
build=${SUITE_BUILD_DIR:-build/test}
jobs=${SUITE_JOBS:-${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}}
# Unoptimised: the sanitizers' reports stay exact and the build is twice as fast.
# Line tables only (-g1): the sanitizers' reports keep their files and lines, and
# the build has far less debugging information to write and link.
cmake -S . -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
      -DSUITE_SANITIZE=ON -DSUITE_TESTS=ON -DSUITE_BENCH=ON -DSUITE_WERROR=ON \
      >/dev/null
cmake --build "$build" -j "$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Twice as many tests as cores: most of a test's time is spent waiting on its peers
# (emulated devices, sockets, child processes), so the cores stay busy.
ctest --test-dir "$build" -j $((jobs * 2)) --output-on-failure --timeout 300
# The other compiler: the suite's code (all but the tests and benchmarks) compiled
# by g++ with the same warnings as errors (checked, not code-generated).
SUITE_BUILD_DIR="$build-gcc" SUITE_JOBS="$jobs" bash tools/gcc-check.sh
# The fuzz targets, each for a bounded time (FUZZ_SECONDS, 16 by default), on the
# test build's libraries.
FUZZ_BUILD_DIR="$build-fuzz" FUZZ_SUITE_BUILD="$build" SUITE_JOBS="$jobs" bash tools/fuzz.sh
