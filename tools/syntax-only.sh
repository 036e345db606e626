#!/usr/bin/env bash
# Compiler launcher of tools/gcc-check.sh: runs the compile step with
# -fsyntax-only (the dependency file is still written) and leaves an empty object
# in place of the one it did not generate.
set -euo pipefail
out=
previous=
for arg in "$@"; do
  [ "$previous" = "-o" ] && out=$arg
  previous=$arg
done
"$@" -fsyntax-only
[ -z "$out" ] || : >"$out"
