"""The repository as the build-scale benchmark sees it: the landed game subsystems and their tests,
their sizes, and the scratch copy of the tree the synthetic subsystems are added to."""

import os
import re
import shutil
import subprocess
from dataclasses import dataclass, field

GAME_DIR = "generated/default"
GAME_TESTS_DIR = "tests/game"
OWN_DIR = "scripts/build-scale"

# The mean subsystem of the first seven work units (the engine memory manager, the saved-value
# registry and the error records): the fixed model of the synthetic subsystems, so that runs on
# different commits build the same code. Lines per file kind, file counts, and the runtime headers
# their operation and test files include (with the number of files that include them).
FIRST_SHAPE = {"records_lines": 93.33, "api_lines": 52.67, "internal_lines": 103.67,
               "cpp_files": 6.67, "cpp_lines": 101.15, "fixture_lines": 85.67, "test_files": 3.67,
               "test_lines": 172.45}
FIRST_GUEST_INCLUDES = (
    ["vdkruntime/heap/console_memory.h", "vdkruntime/crt/memory_string.h",
     "vdkruntime/kernel/objects_critical_section.h", "vdkruntime/crt/memory_string.h",
     "vdkruntime/heap/allocation.h", "vdkruntime/crt/memory_string.h", "vdkruntime/heap/allocation.h",
     "vdkruntime/kernel/objects_critical_section.h", "vdkruntime/crt/memory_string.h",
     "vdkruntime/crt/memory_string.h", "vdkruntime/heap/allocation.h", "vdkruntime/logging.h",
     "vdkruntime/crt/memory_string.h", "vdkruntime/heap/allocation.h",
     "vdkruntime/crt/memory_string.h", "vdkruntime/crt/memory_string.h", "vdkruntime/trap.h",
     "vdkruntime/trap.h"], 20)
FIRST_TEST_INCLUDES = (
    ["vdkruntime/crt/memory_string.h", "vdkruntime/heap/process_heap.h",
     "vdkruntime/kernel/objects_critical_section.h", "vdkruntime/heap/process_heap.h",
     "vdkruntime/heap/process_heap.h", "vdkruntime/kernel/objects_critical_section.h",
     "vdkruntime/heap/process_heap.h", "vdkruntime/heap/process_heap.h", "support/log_capture.h",
     "support/log_capture.h"], 14)
# Where the include paths of those headers point in the tree.
INCLUDE_ROOTS = {"vdkruntime/": "runtime/include/", "support/": "tests/"}

_QUOTED_INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def count_lines(path):
    with open(path, "rb") as f:
        return sum(1 for _ in f)


def _files_under(root, rel):
    found = []
    for dirpath, _, names in os.walk(os.path.join(root, rel)):
        for name in names:
            found.append(os.path.relpath(os.path.join(dirpath, name), root))
    return sorted(found)


@dataclass
class Survey:
    """The landed game code: subsystem folders (generated/default/<group>/<name>/) and the game
    tests that exercise them, with their line counts."""

    groups: list = field(default_factory=list)
    subsystems: list = field(default_factory=list)  # "group/name"
    guest_files: dict = field(default_factory=dict)  # path -> lines
    test_files: dict = field(default_factory=dict)  # path -> lines
    nested_tests: bool = False  # game tests live in per-group folders of tests/game
    guest_runtime_includes: list = field(default_factory=list)  # <...> includes of guest .cpp
    test_runtime_includes: list = field(default_factory=list)  # <vdk...>/"support/..." of tests

    def lines(self, files, pattern):
        return sum(n for p, n in files.items() if re.search(pattern, p))

    def count(self, files, pattern):
        return sum(1 for p in files if re.search(pattern, p))

    @property
    def guest_lines(self):
        return sum(self.guest_files.values())

    @property
    def test_lines(self):
        return sum(self.test_files.values())

    def shape(self):
        """The mean landed subsystem: lines per file kind and file counts."""
        n = max(len(self.subsystems), 1)
        g, t = self.guest_files, self.test_files
        cpp_count = self.count(g, r"\.cpp$")
        test_count = self.count(t, r"_test\.cpp$")
        return {
            "records_lines": self.lines(g, r"_records\.h$") / n,
            "api_lines": self.lines(g, r"_api\.h$") / n,
            "internal_lines": self.lines(g, r"\.h$") / n
            - (self.lines(g, r"_records\.h$") + self.lines(g, r"_api\.h$")) / n,
            "cpp_files": cpp_count / n,
            "cpp_lines": self.lines(g, r"\.cpp$") / max(cpp_count, 1),
            "fixture_lines": self.lines(t, r"\.h$") / n,
            "test_files": test_count / n,
            "test_lines": self.lines(t, r"_test\.cpp$") / max(test_count, 1),
        }


def survey(repo):
    s = Survey()
    game = os.path.join(repo, GAME_DIR)
    for group in sorted(os.listdir(game)):
        gdir = os.path.join(game, group)
        if not os.path.isdir(gdir):
            continue
        s.groups.append(group)
        for name in sorted(os.listdir(gdir)):
            if os.path.isdir(os.path.join(gdir, name)):
                s.subsystems.append(f"{group}/{name}")
    for sub in s.subsystems:
        for path in _files_under(repo, os.path.join(GAME_DIR, sub)):
            if path.endswith((".cpp", ".h")):
                s.guest_files[path] = count_lines(os.path.join(repo, path))
    for path in s.guest_files:
        if path.endswith(".cpp"):
            with open(os.path.join(repo, path)) as f:
                s.guest_runtime_includes += re.findall(r"^#include <(vdkruntime/[^>]+)>", f.read(), re.M)
    for path in landed_game_tests(repo, s.subsystems):
        s.test_files[path] = count_lines(os.path.join(repo, path))
        with open(os.path.join(repo, path)) as f:
            text = f.read()
        s.test_runtime_includes += re.findall(r"^#include <(vdkruntime/[^>]+)>", text, re.M)
        s.test_runtime_includes += re.findall(r'^#include "(support/(?!guest_test)[^"]+)"', text, re.M)
        if os.path.dirname(path) != GAME_TESTS_DIR:
            s.nested_tests = True
    return s


def landed_game_tests(repo, subsystems):
    """The files under tests/game that include a landed subsystem's header, directly or through a
    fixture of their own folder: the tests of the landed game code (image_info_test.cpp and the
    like stay out)."""
    files = [p for p in _files_under(repo, GAME_TESTS_DIR) if p.endswith((".cpp", ".h"))]
    prefixes = tuple(sub + "/" for sub in subsystems)
    includes = {}
    for path in files:
        with open(os.path.join(repo, path)) as f:
            includes[path] = _QUOTED_INCLUDE.findall(f.read())
    landed = {p for p, inc in includes.items() if any(i.startswith(prefixes) for i in inc)}
    changed = True
    while changed:
        changed = False
        for path, inc in includes.items():
            local = {os.path.normpath(os.path.join(os.path.dirname(path), i)) for i in inc}
            if path not in landed and local & landed:
                landed.add(path)
                changed = True
    return sorted(landed)


def test_folder(s, group):
    """Where the game tests of a subsystem of the group go: the one place that follows the
    repository's layout. Landed tests in per-group folders (tests/game/<group>/) mean the test
    CMake collects them by group; otherwise every game test sits in tests/game/."""
    return os.path.join(GAME_TESTS_DIR, group) if s.nested_tests else GAME_TESTS_DIR


def source_tree(repo, work, rev):
    """The tree to measure: the working tree itself, or a commit extracted into work."""
    if not rev:
        return repo
    dest = os.path.join(work, "source")
    if os.path.exists(dest):
        shutil.rmtree(dest)
    os.makedirs(dest)
    archive = subprocess.run(["git", "-C", repo, "archive", "--format=tar", rev], check=True,
                             capture_output=True).stdout
    subprocess.run(["tar", "-x", "-C", dest], input=archive, check=True)
    return dest


def tree_files(source):
    """The files of the source tree: for a git working tree its tracked and new (not ignored)
    files, else every file."""
    if os.path.isdir(os.path.join(source, ".git")):
        out = subprocess.run(["git", "-C", source, "ls-files", "-z", "--cached", "--others",
                              "--exclude-standard"], check=True, capture_output=True).stdout.decode()
        return [p for p in out.split("\0") if p]
    return [os.path.normpath(p) for p in _files_under(source, ".")]


def make_scratch_tree(source, dest):
    """Copies the source tree (the landed game code and every test included, so that the whole
    test command runs as it does in the repository) without this benchmark; returns the number of
    files copied."""
    if os.path.exists(dest):
        shutil.rmtree(dest)
    os.makedirs(dest)
    copied = 0
    for path in tree_files(source):
        full = os.path.join(source, path)
        if path.startswith(OWN_DIR + "/") or not os.path.isfile(full):
            continue  # this benchmark, or deleted in the working tree
        target = os.path.join(dest, path)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copy2(full, target)
        copied += 1
    return copied


def addresses_in(source, ranges):
    """Guest addresses (0x82xxxxxx literals) the source tree's code mentions within the ranges."""
    found = set()
    pattern = re.compile(r"0x82[0-9A-Fa-f]{6}")
    for path in tree_files(source):
        if not path.endswith((".cpp", ".h")) or path.startswith(OWN_DIR + "/"):
            continue
        with open(os.path.join(source, path), errors="replace") as f:
            for literal in pattern.findall(f.read()):
                value = int(literal, 16)
                if any(lo <= value < hi for lo, hi in ranges):
                    found.add((path, literal))
    return sorted(found)


def existing_includes(tree, pool):
    """The headers of an include pool that the tree has (a header moved or gone is left out)."""
    headers, files = pool
    kept = [h for h in headers for prefix, root in INCLUDE_ROOTS.items()
            if h.startswith(prefix) and os.path.isfile(os.path.join(tree, root, h))]
    return kept, files
