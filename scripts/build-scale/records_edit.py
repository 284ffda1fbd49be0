#!/usr/bin/env python3
"""Edit-build cost of the game's records headers: what one added line costs a developer.

For each records header (`*_records.h` under generated/default), adds one declaration at its end,
rebuilds and relinks the test program of the header's group (`game_<group>_tests`, the group being
the first folder below generated/default) with the jobs given, pinned to that many cores, and
reports the wall time and the number of objects compiled again; then takes the line out again and rebuilds.
The added name is new on every run, so the compiler cache cannot answer for it.

  python3 scripts/build-scale/records_edit.py build                 # the 8 most included headers
  python3 scripts/build-scale/records_edit.py build --count-only    # objects each header rebuilds, no build
  python3 scripts/build-scale/records_edit.py build --count-only --static   # from the sources
  python3 scripts/build-scale/records_edit.py build --why engine/scene/scene_records.h
  python3 scripts/build-scale/records_edit.py build --header motion/animation/animation_records.h

Run it on a configured and built folder (`ninja -C build game_<group>_tests` first) while nothing
else edits the tree: the header is edited in place and put back even when a build fails.
"""

import argparse
import json
import os
import random
import re
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
GAME = os.path.join(ROOT, "generated", "default")


def records_headers():
    found = []
    for folder, _, files in os.walk(GAME):
        for name in files:
            if name.endswith("_records.h"):
                found.append(os.path.relpath(os.path.join(folder, name), GAME))
    return sorted(found)


def program_of(header):
    return "game_%s_tests" % header.split("/")[0]


_OBJECTS_READING = {}


def objects_reading(build_dir, program):
    """For each header, the objects of the program whose last compile read it (ninja's logs)."""
    if program not in _OBJECTS_READING:
        inputs = subprocess.run(["ninja", "-C", build_dir, "-t", "inputs", program],
                                capture_output=True, text=True, check=True).stdout.split()
        objects = [path for path in inputs if path.endswith(".o")]
        deps = subprocess.run(["ninja", "-C", build_dir, "-t", "deps"] + objects,
                              capture_output=True, text=True, check=True).stdout
        reading = {}
        current = None
        for line in deps.splitlines():
            if line and not line.startswith(" "):
                current = line.split(":")[0]
            elif line.strip() and current:
                header = os.path.realpath(os.path.join(build_dir, line.strip()))
                reading.setdefault(header, set()).add(current)
        _OBJECTS_READING[program] = reading
    return _OBJECTS_READING[program]


INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*([<"])([^>"]+)[>"]', re.M)
SEARCHED = [os.path.join(ROOT, folder) for folder in
            ("generated/default", "include", "runtime/include", "share", "src", "tests")]
_READS = {}


def headers_read(path):
    """The project's files that compiling path reads, path included (its #include closure)."""
    if path in _READS:
        return _READS[path]
    _READS[path] = {path}  # a cycle ends here
    found = {path}
    try:
        text = open(path, encoding="utf-8", errors="replace").read()
    except OSError:
        return found
    for quote, name in INCLUDE.findall(text):
        places = ([os.path.dirname(path)] if quote == '"' else []) + SEARCHED
        for place in places:
            candidate = os.path.normpath(os.path.join(place, name))
            if os.path.isfile(candidate):
                found |= headers_read(candidate)
                break
    _READS[path] = found
    return found


def objects_reading_statically(build_dir, program):
    """As objects_reading, from the sources' includes: needs a configured folder, not a build."""
    key = ("static", program)
    if key not in _OBJECTS_READING:
        inputs = subprocess.run(["ninja", "-C", build_dir, "-t", "inputs", program],
                                capture_output=True, text=True, check=True).stdout.split()
        objects = {path for path in inputs if path.endswith(".o")}
        with open(os.path.join(build_dir, "compile_commands.json"), encoding="utf-8") as f:
            commands = json.load(f)
        reading = {}
        for entry in commands:
            output = re.search(r"-o (\S+)", entry["command"])
            if not output or output.group(1) not in objects:
                continue
            for header in headers_read(os.path.realpath(entry["file"])):
                reading.setdefault(header, set()).add(output.group(1))
        _OBJECTS_READING[key] = reading
    return _OBJECTS_READING[key]


STATIC = False


def why(build_dir, header, shown=15):
    """The headers that include header directly, by the objects that read each (static count)."""
    target = os.path.realpath(os.path.join(GAME, header))
    reading = objects_reading_statically(build_dir, program_of(header))
    rows = []
    for includer, objects in reading.items():
        if includer == target or not includer.endswith(".h"):
            continue
        if target in {os.path.realpath(p) for p in direct_includes(includer)}:
            rows.append((len(objects), os.path.relpath(includer, ROOT)))
    rows.sort(reverse=True)
    print("%d objects read %s; the headers that include it:" % (
        len(reading.get(target, ())), header))
    for count, includer in rows[:shown]:
        print("%5d  %s" % (count, includer))


def direct_includes(path):
    text = open(path, encoding="utf-8", errors="replace").read()
    found = []
    for quote, name in INCLUDE.findall(text):
        places = ([os.path.dirname(path)] if quote == '"' else []) + SEARCHED
        for place in places:
            candidate = os.path.normpath(os.path.join(place, name))
            if os.path.isfile(candidate):
                found.append(candidate)
                break
    return found


def objects_rebuilt(build_dir, header):
    path = os.path.realpath(os.path.join(GAME, header))
    count = objects_reading_statically if STATIC else objects_reading
    return len(count(build_dir, program_of(header)).get(path, ()))


def build(build_dir, program, jobs, cores):
    command = ["ninja", "-C", build_dir, "-j", str(jobs), program]
    if cores:
        command = ["taskset", "-c", "0-%d" % (cores - 1)] + command
    started = time.monotonic()
    result = subprocess.run(command, capture_output=True, text=True)
    if result.returncode != 0:
        sys.stderr.write(result.stdout[-4000:] + result.stderr[-2000:])
        raise SystemExit("build of %s failed" % program)
    return time.monotonic() - started


def probe_line():
    return "\ninline constexpr int kEditBuildProbe%08x = 0;\n" % random.getrandbits(32)


def measure(build_dir, header, jobs, cores, count_only):
    program = program_of(header)
    objects = objects_rebuilt(build_dir, header)
    if count_only:
        return program, objects, None
    path = os.path.join(GAME, header)
    with open(path, encoding="utf-8") as f:
        original = f.read()
    try:
        with open(path, "w", encoding="utf-8") as f:
            f.write(original + probe_line())
        seconds = build(build_dir, program, jobs, cores)
    finally:
        with open(path, "w", encoding="utf-8") as f:
            f.write(original)
    build(build_dir, program, max(jobs, os.cpu_count() // 2), 0)
    return program, objects, seconds


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("build", help="a configured, built build folder")
    parser.add_argument("--header", action="append", help="a records header (relative to "
                        "generated/default); repeatable; default: the most rebuilt ones")
    parser.add_argument("--top", type=int, default=8, help="headers timed without --header")
    parser.add_argument("-j", "--jobs", type=int, default=4)
    parser.add_argument("--cores", type=int, default=4, help="cores the timed build is pinned to")
    parser.add_argument("--count-only", action="store_true", help="count the objects, build nothing")
    parser.add_argument("--static", action="store_true", help="with --count-only: count from "
                        "the sources' includes (a configured folder is enough, no build)")
    parser.add_argument("--why", metavar="HEADER", help="list the headers that include HEADER "
                        "directly, by the objects that read each (static count), and stop")
    parser.add_argument("--goal", type=float, default=90.0, help="seconds a header may cost")
    args = parser.parse_args()
    build_dir = os.path.abspath(args.build)
    global STATIC
    STATIC = args.static
    if args.why:
        why(build_dir, args.why)
        return 0

    headers = args.header
    if not headers:
        counted = [(measure(build_dir, h, args.jobs, args.cores, True)[1], h)
                   for h in records_headers()]
        counted.sort(reverse=True)
        if args.count_only:
            for objects, header in counted:
                print("%5d  %s" % (objects, header))
            return 0
        headers = [h for _, h in counted[:args.top]]

    over = 0
    print("%-60s %-22s %6s %8s" % ("header", "program", "objects", "seconds"))
    for header in headers:
        program, objects, seconds = measure(build_dir, header, args.jobs, args.cores,
                                          args.count_only)
        shown = "-" if seconds is None else "%.1f" % seconds
        print("%-60s %-22s %6d %8s" % (header, program, objects, shown), flush=True)
        if seconds is not None and seconds > args.goal:
            over += 1
    if over:
        print("%d header(s) over the goal of %.0f s" % (over, args.goal))
    return 1 if over else 0


if __name__ == "__main__":
    sys.exit(main())
