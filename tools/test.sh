#!/usr/bin/env bash
# Sets up the machine, builds the suite with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test under CTest.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
# clang: it compiles the suite, and above all the test programs, in far less time
# than g++. Its own folder, so that a g++ build of the tests is left as it is.
build=${SUITE_BUILD_DIR:-build/clang}
jobs=$(nproc)
# Unoptimised: the sanitizers' reports stay exact and the build is twice as fast.
# Line tables only (-g1): the sanitizers' reports keep their files and lines, and
# the build has far less debugging information to write and link.
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
      -DSUITE_SANITIZE=ON -DSUITE_TESTS=ON -DSUITE_BENCH=ON -DSUITE_WERROR=ON \
      >/dev/null
cmake --build "$build" -j "$jobs"
# The SMTP client's classes are exported by two libraries built from the same
# sources; a program that loads both has them twice, alike (sizes still checked).
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:detect_odr_violation=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Twice as many tests as cores: most of a test's time is spent waiting on its peers
# (emulated devices, sockets, child processes), so the cores stay busy.
ctest --test-dir "$build" -j $((jobs * 2)) --output-on-failure --timeout 300
# The fuzz targets, each for a bounded time (FUZZ_SECONDS, 18 by default).
FUZZ_BUILD_DIR="$build-fuzz" bash tools/fuzz.sh
