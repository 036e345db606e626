#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer and runs each for a bounded time
# (FUZZ_SECONDS, 16 by default, so that the eleven targets share about three minutes). Exits
# non-zero when a target finds a crash, a leak or a broken promise; the input that
# did it is left in the build folder.
#   FUZZ_SECONDS   seconds per target
#   FUZZ_BUILD_DIR where to build (default: build-fuzz in the repository)
#   FUZZ_SUITE_BUILD a clang build of the suite whose libraries the targets link
#   SUITE_JOBS     parallel build steps (default: CMAKE_BUILD_PARALLEL_LEVEL, or
#                  the processor count)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=${FUZZ_BUILD_DIR:-$root/build-fuzz}
seconds=${FUZZ_SECONDS:-16}
jobs=${SUITE_JOBS:-${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}}

mkdir -p "$out"
# Runs a build step quietly, showing its output only when it fails.
quiet() {
  if ! "$@" >"$out/build.log" 2>&1; then
    cat "$out/build.log" >&2
    echo "fuzz build step failed: $*" >&2
    exit 2
  fi
}

# The libraries the targets link (the platform layer, the 8-bit framework, the
# string library): those of FUZZ_SUITE_BUILD, a clang build of the suite that has
# them (the test command's, whose sanitizers share the fuzzers' run-time), or else
# a plain build of the suite's own.
suite=${FUZZ_SUITE_BUILD:-}
if [ -z "$suite" ]; then
  suite="$out/suite"
  quiet cmake -S "$root" -B "$suite" -G Ninja -DSUITE_SANITIZE=OFF -DSUITE_TESTS=OFF
  quiet cmake --build "$suite" -j "$jobs" --target platform framework Strovel
fi

quiet env CC=clang CXX=clang++ cmake -S "$root/fuzz" -B "$out/fuzz" -G Ninja \
  -DPLATFORM_LIBRARY="$suite/bin/libplatform.so" \
  -DFRAMEWORK_LIBRARY="$suite/bin/libframework.so" \
  -DSTROVEL_LIBRARY="$suite/bin/libStrovel.so"
quiet cmake --build "$out/fuzz" -j "$jobs"

# A machine root of the run's own, so nothing touches the user's.
machine=$(mktemp -d)
trap 'rm -rf "$machine"' EXIT
export PLATFORM_ROOT="$machine"

status=0
for target in ardavel_xml dictionary_archive basewerk_xml basewerk_xml1 basewerk_xml2 basewerk_container \
    basewerk_array_file tag_script mimlet pjl_reply checked_format; do
  # New inputs go to a working corpus; the checked-in seeds stay as they are.
  work="$out/corpus/$target"
  mkdir -p "$work" "$out/artifacts/$target"
  echo "fuzzing $target for ${seconds}s"
  if ! "$out/fuzz/${target}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$out/artifacts/$target/" \
      "$work" "$root/fuzz/corpus/$target" >"$out/$target.log" 2>&1; then
    echo "fuzz target $target failed; see $out/$target.log and $out/artifacts/$target/" >&2
    tail -40 "$out/$target.log" >&2
    status=1
  fi
done
exit $status
