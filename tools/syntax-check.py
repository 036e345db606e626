#!/usr/bin/env python3
"""Runs each compile step of a compile_commands.json with -fsyntax-only, several at
a time, and reports the steps that fail with what the compiler said. Precompiled
headers are made first, for real, so that the steps that include them read them
instead of their headers.

Arguments: the compile_commands.json, the source tree, the number of steps at once.
Steps on generated sources (in the build tree, but for the batches of the batched
build and the precompiled headers) and the boundary checks' sources, which are
meant not to compile, are left out. Exits 1 when a step fails, and when it
chose no source to check: a check of nothing is no check."""
import concurrent.futures
import json
import os
import shlex
import subprocess
import sys


def precompiled(entry):
    return entry["file"].endswith("cmake_pch.hxx.cxx")


def run(args, entry):
    done = subprocess.run(args, cwd=entry["directory"], stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT)
    return entry["file"], done.returncode, done.stdout.decode("utf-8", "replace")


def syntax_only(entry):
    args = shlex.split(entry["command"])
    if precompiled(entry):
        return run(args, entry)
    kept = []
    skip = False
    for arg in args:
        if skip:
            skip = False
            continue
        if arg in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
            continue
        if arg in ("-c", "-MD", "-MMD"):
            continue
        kept.append(arg)
    kept.append("-fsyntax-only")
    return run(kept, entry)


def main():
    commands, tree, jobs = sys.argv[1], os.path.realpath(sys.argv[2]), int(sys.argv[3])
    build = os.path.dirname(os.path.realpath(commands))
    with open(commands) as f:
        entries = json.load(f)
    chosen = []
    for entry in entries:
        path = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
        generated = path.startswith(build + os.sep) or not path.startswith(tree + os.sep)
        if generated and "/Unity/unity_" not in path and not precompiled(entry):
            continue
        if "/cmake/boundary/" in path or "/CMakeFiles/boundary_" in path:
            continue
        chosen.append(entry)
    # Precompiled headers alone check no source.
    if all(precompiled(e) for e in chosen):
        print(f"g++ check: no source to check in {commands}")
        return 1
    failed = 0
    with concurrent.futures.ThreadPoolExecutor(max(1, jobs)) as pool:
        for phase in ([e for e in chosen if precompiled(e)],
                      [e for e in chosen if not precompiled(e)]):
            for path, code, output in pool.map(syntax_only, phase):
                if code != 0:
                    failed += 1
                    sys.stdout.write(f"FAILED: {path}\n{output}")
                elif output:
                    sys.stdout.write(output)
    print(f"g++ check: {len(chosen) - failed} of {len(chosen)} compile steps clean")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
