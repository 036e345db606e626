#!/bin/sh
# Runs a test program for CTest (RunTestProgram.sh <program> <argument>...) and
# fails it when it ended before its last test had run, whatever its exit code: a
# test that calls exit(0) would otherwise end its program with success and skip
# every later test unseen. The file TEST_PREMATURE_EXIT_FILE names is made here
# and removed by the program once its last test has run (platform/testing's main,
# as googletest's own main does); a program that ends earlier, or that does not
# know the file, leaves it behind.
set -u
# Run by an outer run of this script (a launcher given twice): that one watches.
if [ -n "${TEST_PREMATURE_EXIT_FILE:-}" ]; then
    exec "$@"
fi
file=$(mktemp "${TMPDIR:-/tmp}/test-unfinished-XXXXXX") || exit 1
TEST_PREMATURE_EXIT_FILE="$file" "$@"
rc=$?
if [ -e "$file" ] && [ "$rc" -eq 0 ]; then
    echo "$1 ended with exit code 0 before its last test had run" >&2
    rc=1
fi
rm -f "$file"
# A program ended by a signal: this run ends by the same signal, so that CTest
# reports it as it would the program's own end.
if [ "$rc" -gt 128 ] && [ "$rc" -lt 160 ]; then
    kill -s "$(kill -l "$rc")" $$
fi
exit "$rc"
