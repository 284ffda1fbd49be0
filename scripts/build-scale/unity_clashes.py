#!/usr/bin/env python3
"""Why files of a unity build compile alone: the clash that keeps each one out of every group.

Groups a target's sources as cmake/unity_groups.py does (the same rules, the list of sources the
configured build folder holds) and, for each file that ends up alone, says why: the reason that
keeps it alone whatever its neighbours (a `#pragma GCC optimize`, a header's using-directive), or,
for each group of its bucket and each other lone file there, the first clash found. Then the names
behind the most clashes, so that renaming or scoping one of them lets the most files join a group.

  python3 scripts/build-scale/unity_clashes.py build
  python3 scripts/build-scale/unity_clashes.py build --reads engine/transform/transform_records.h
  python3 scripts/build-scale/unity_clashes.py build --target game_engine_tests --file engine_x_test.cpp

`--reads HEADER` (relative to generated/default) reports only the files that read that header
(through any include), the files a line added to it compiles again.
"""

import argparse
import collections
import importlib
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
GAME = os.path.join(ROOT, "generated", "default")
GAME_DEPTH = 2  # generated/default/CMakeLists.txt: tavo_unity_build(tavo_game ... DEPTH 2)
INCLUDE_DIRS = [os.path.join(ROOT, folder) for folder in
                ("generated/default", "include", "runtime/include", "share", "src", "tests")]


def grouping_module():
    """The build's unity grouper (cmake/unity_groups.py), imported from its folder."""
    cmake_dir = os.path.join(ROOT, "cmake")
    if cmake_dir not in sys.path:
        sys.path.insert(0, cmake_dir)
    return importlib.import_module("unity_groups")


def target_layout(build_dir, target):
    """(list of sources, root, depth, precompiled header) as the target's CMake call gives them."""
    if target == "tavo_game":
        return (os.path.join(build_dir, "generated", "default", "tavo_game.unity-sources.txt"),
                GAME, GAME_DEPTH, os.path.join(GAME, "tavo_pch.h"))
    return (os.path.join(build_dir, "tests", target + ".unity-sources.txt"),
            os.path.join(ROOT, "tests"), 1, os.path.join(ROOT, "tests", "test_pch.h"))


def form_groups(groups_module, headers, sources, root, depth, size):
    """Each bucket's groups (lists of Source; a file alone is a group of one) as the grouping
    script forms them, and the reasons of the files alone whatever their neighbours. A bucket is
    a folder and the parting headers its files read (both as the grouping script parts them)."""
    formed = {}
    always_alone = {}
    for folder, parting, groups, alone in groups_module.group_sources(headers, sources, root,
                                                                      depth, size):
        always_alone.update(alone)
        bucket = folder + "".join(" (reading %s)" % relative(header) for header in parting)
        formed[bucket] = groups + [[headers.source(path)] for path in sorted(alone)]
    return formed, always_alone


def relative(path):
    return os.path.relpath(path, GAME) if path.startswith(GAME + os.sep) else os.path.relpath(path, ROOT)


def reads(headers, path, header):
    return header in headers.closure(os.path.abspath(path))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("build", help="a configured build folder")
    parser.add_argument("--target", default="tavo_game", help="tavo_game or a test program")
    parser.add_argument("--size", type=int, default=8, help="most files in one group")
    parser.add_argument("--reads", metavar="HEADER", help="only the files that read this header")
    parser.add_argument("--file", action="append", default=[],
                        help="only the lone files whose path ends so (repeatable)")
    parser.add_argument("--names", type=int, default=30, help="names shown in the summary")
    parser.add_argument("--quiet", action="store_true", help="the summary only")
    parser.add_argument("--depth", type=int, help="bucket depth (default: the target's)")
    args = parser.parse_args()
    groups_module = grouping_module()
    list_file, root, depth, precompiled = target_layout(os.path.abspath(args.build), args.target)
    if args.depth is not None:
        depth = args.depth
    with open(list_file, encoding="utf-8") as handle:
        sources = sorted({line.strip() for line in handle
                          if line.strip().endswith((".cpp", ".cc", ".cxx"))})
    headers = groups_module.Headers(INCLUDE_DIRS, [precompiled])
    formed, always_alone = form_groups(groups_module, headers, sources, root, depth, args.size)
    wanted = os.path.realpath(os.path.join(GAME, args.reads)) if args.reads else None

    names = collections.Counter()
    lone_total = lone_shown = 0
    for bucket, groups in sorted(formed.items()):
        for group in groups:
            if len(group) > 1:
                continue
            lone = group[0]
            lone_total += 1
            if wanted and not reads(headers, lone.path, wanted):
                continue
            if args.file and not any(lone.path.endswith(end) for end in args.file):
                continue
            lone_shown += 1
            if not args.quiet:
                print("%s (bucket %s, %d groups)" % (relative(lone.path), relative(bucket),
                                                   sum(1 for g in groups if len(g) > 1)))
            if lone.path in always_alone:
                names["(alone) " + always_alone[lone.path]] += 1
                if not args.quiet:
                    print("    always alone: %s" % always_alone[lone.path])
                continue
            for other_group in groups:
                if other_group is group:
                    continue
                if other_group[0].path in always_alone:
                    continue
                blocking = [(m, groups_module.clash_reason(lone, m)) for m in other_group]
                blocking = [(m, reason) for m, reason in blocking if reason]
                if lone.own.using_directives and not groups_module.directives_may_share(
                        other_group + [lone]):
                    blocking.append((None, "the using-directives of %s and the group's may not "
                                     "follow one another" % os.path.basename(lone.path)))
                full = len(other_group) >= args.size
                if not args.quiet:
                    label = ("group of %d" % len(other_group)) if len(other_group) > 1 else "lone"
                    print("    %s %s%s: %s" % (label, relative(other_group[0].path),
                                               " (full)" if full else "",
                                               "; ".join(reason for _, reason in blocking[:3])
                                               or "no clash"))
                for _, reason in blocking:
                    found = re.search(r"defines (?:the macro )?(\S+)|using ([^,\s]+)|namespace ([^,\s]+)", reason)
                    if found:
                        names[next(g for g in found.groups() if g)] += 1
    print("\n%d lone files, %d shown" % (lone_total, lone_shown))
    print("names behind the most clashes of the files shown (each clash with a member counted):")
    for name, count in names.most_common(args.names):
        print("%6d  %s" % (count, name))
    return 0


if __name__ == "__main__":
    sys.exit(main())
