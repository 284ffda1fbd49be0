#!/usr/bin/env python3
"""Cold compile cost of a sample of the game's files and of its test files, file by file.

Compiles every Nth game file and every Mth game test file of a configured build folder's
compile_commands.json without the compiler cache, and reports the CPU time (user + system of the
compiler and its children) of each, and the sum. With --variant, a second precompiled header is
built from the target's header plus further headers, and each file is compiled against both,
alternating which goes first, so that the comparison sees the same machine load.

  python3 scripts/build-scale/file_costs.py build --game-every 16 --test-every 24 -j 4
  python3 scripts/build-scale/file_costs.py build --variant 'game=<vdk/ppc/fpu.h>,<vdkruntime/logging.h>' \
      --variant 'test=<vdk/ppc/fpu.h>,<vdkruntime/logging.h>'

Run it inside the build's namespace (the paths of compile_commands.json) and with the cores the
builds may use (taskset). Scratch output goes to <build>/file-costs/ and is removed at the end.
"""

import argparse
import concurrent.futures
import json
import os
import re
import shlex
import shutil
import statistics
import subprocess
import sys

# The precompiled header each kind of file reads, as CMake names it below the build folder.
PCH_TARGETS = {
    "game": "generated/default/CMakeFiles/tavo_game.dir",
    "test": "tests/CMakeFiles/tavo_test_support.dir",
}


def kind_of(entry_file, source_root):
    rel = os.path.relpath(entry_file, source_root)
    if rel.startswith("generated/default/") and not rel.endswith("/image_info.cpp"):
        return "game"
    if rel.startswith("tests/game/"):
        return "test"
    return None


def pch_rule(build, target_dir):
    """The compile variables of the target's precompiled header in build.ninja."""
    text = open(os.path.join(build, "build.ninja"), encoding="utf-8").read()
    head = "build %s/cmake_pch.hxx.gch:" % target_dir
    start = text.index(head)
    block = text[start:text.index("\n\n", start)]
    values = {}
    for key in ("DEFINES", "FLAGS", "INCLUDES"):
        match = re.search(r"^\s+%s = (.*)$" % key, block, re.M)
        values[key] = match.group(1) if match else ""
    return values


def make_variant_pch(build, kind, headers, scratch):
    """Builds a precompiled header of the target's header plus `headers`; returns the -include
    path that replaces the target's own, and the CPU seconds it took."""
    target_dir = PCH_TARGETS[kind]
    original = os.path.join(build, target_dir, "cmake_pch.hxx")
    folder = os.path.join(scratch, "pch-" + kind)
    os.makedirs(folder, exist_ok=True)
    hxx = os.path.join(folder, "cmake_pch.hxx")
    with open(hxx, "w", encoding="utf-8") as out:
        out.write("#pragma GCC system_header\n#ifdef __cplusplus\n")
        for line in open(original, encoding="utf-8"):
            if line.startswith("#include"):
                out.write(line)
        for header in headers:
            out.write("#include %s\n" % header)
        out.write("#endif\n")
    cxx = hxx + ".cxx"
    with open(cxx, "w", encoding="utf-8") as out:
        out.write("/* empty */\n")
    rule = pch_rule(build, target_dir)
    flags = rule["FLAGS"].replace(os.path.join(build, target_dir, "cmake_pch.hxx"), hxx)
    command = "/usr/bin/c++ %s %s %s -o %s.gch -c %s" % (rule["DEFINES"], rule["INCLUDES"], flags,
                                                         hxx, cxx)
    cpu, error = timed(shlex.split(command), build)
    if cpu is None:
        sys.exit("the precompiled header of %s did not build:\n%s" % (kind, error[-3000:]))
    return os.path.join(build, target_dir, "cmake_pch.hxx"), hxx, cpu


def timed(args, cwd):
    """Runs a compiler command; returns its CPU seconds (user + system, with its children) or
    None, and its error output."""
    result = subprocess.run(["python3", "-c", CHILD_TIMER] + args, cwd=cwd,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if result.returncode != 0:
        return None, result.stderr.decode(errors="replace")
    return float(result.stdout.decode().split()[-1]), ""


def compile_cpu(command, cwd, output):
    """Compiles `command` with its output moved to `output`."""
    args = shlex.split(command)
    args[args.index("-o") + 1] = output
    return timed(args, cwd)


# Runs its arguments and prints the CPU seconds of them and their children.
CHILD_TIMER = """
import os, subprocess, sys
code = subprocess.call(sys.argv[1:], stdout=subprocess.DEVNULL)
t = os.times()
print(t.children_user + t.children_system)
sys.exit(code)
"""


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("build", help="configured build folder (with compile_commands.json)")
    parser.add_argument("--game-every", type=int, default=16, help="every Nth game file")
    parser.add_argument("--test-every", type=int, default=24, help="every Mth game test file")
    parser.add_argument("--offset", type=int, default=0, help="first file of the sample")
    parser.add_argument("-j", "--jobs", type=int, default=4)
    parser.add_argument("--variant", action="append", default=[],
                        help="kind=header,header: also compile against the PCH plus these headers")
    parser.add_argument("--json", help="write every file's figures here")
    options = parser.parse_args()

    build = os.path.abspath(options.build)
    entries = json.load(open(os.path.join(build, "compile_commands.json"), encoding="utf-8"))
    source_root = os.path.dirname(build)
    samples = []
    count = {"game": 0, "test": 0}
    for entry in sorted(entries, key=lambda e: e["file"]):
        kind = kind_of(entry["file"], source_root)
        if kind is None:
            continue
        every = options.game_every if kind == "game" else options.test_every
        if (count[kind] - options.offset) % every == 0:
            samples.append((kind, entry))
        count[kind] += 1

    scratch = os.path.join(build, "file-costs")
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)
    variants = {}
    for text in options.variant:
        kind, headers = text.split("=", 1)
        original, replacement, _ = make_variant_pch(build, kind, headers.split(","), scratch)
        variants[kind] = (original, replacement)

    def measure(index, kind, entry):
        commands = [("now", entry["command"])]
        if kind in variants:
            original, replacement = variants[kind]
            commands.append(("variant", entry["command"].replace(original, replacement)))
            if index % 2:
                commands.reverse()
        figures = {}
        for name, command in commands:
            output = os.path.join(scratch, "%d-%s.o" % (index, name))
            cpu, error = compile_cpu(command, entry["directory"], output)
            if cpu is None:
                print("FAILED %s (%s):\n%s" % (entry["file"], name, error[-2000:]), file=sys.stderr)
            figures[name] = cpu
        lines = sum(1 for _ in open(entry["file"], encoding="utf-8", errors="replace"))
        return {"kind": kind, "file": os.path.relpath(entry["file"], source_root), "lines": lines,
                **figures}

    results = []
    with concurrent.futures.ThreadPoolExecutor(options.jobs) as pool:
        futures = [pool.submit(measure, i, kind, entry) for i, (kind, entry) in enumerate(samples)]
        for future in concurrent.futures.as_completed(futures):
            result = future.result()
            results.append(result)
            print("%-4s %6.2f %s %s" % (result["kind"], result["now"] or -1,
                                        "" if "variant" not in result else
                                        "%6.2f" % (result["variant"] or -1), result["file"]),
                  flush=True)
    shutil.rmtree(scratch, ignore_errors=True)

    print()
    for kind in ("game", "test"):
        rows = [r for r in results if r["kind"] == kind and r["now"] is not None]
        if not rows:
            continue
        now = sum(r["now"] for r in rows)
        lines = sum(r["lines"] for r in rows)
        text = "%s: %d of %d files, %d lines: %.1f CPU-s (%.2f s a file, median %.2f, %.1f ms a line)" % (
            kind, len(rows), count[kind], lines, now, now / len(rows),
            statistics.median(r["now"] for r in rows), 1000 * now / lines)
        if kind in variants:
            both = [r for r in rows if r.get("variant") is not None]
            a = sum(r["now"] for r in both)
            b = sum(r["variant"] for r in both)
            text += "; against the variant (%d files): %.1f -> %.1f CPU-s (%+.1f %%)" % (
                len(both), a, b, 100 * (b - a) / a)
        print(text)
    print("load average after: %.1f %.1f %.1f" % os.getloadavg())
    if options.json:
        with open(options.json, "w", encoding="utf-8") as out:
            json.dump(results, out, indent=1)


if __name__ == "__main__":
    main()
