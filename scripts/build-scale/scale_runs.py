"""Running the test command's build stages in the scratch tree and reading what they cost.

The stages (build directory, cmake options, ctest command line) are read from the tree's
scripts/run-tests.sh, and each is built through the tree's scripts/build.sh, so the benchmark
measures whatever the build does at the time. Three shims on PATH observe the build without
changing it: `ccache` (the compiler launcher CMake finds) and the linker launcher run each command
under /usr/bin/time, recording its CPU time, wall time and peak memory; `nproc` answers the job
count asked for, which build.sh and run-tests.sh use for their parallelism.
"""

import os
import re
import resource
import shlex
import shutil
import signal
import subprocess
import time
import xml.etree.ElementTree as ET
from dataclasses import dataclass, field

MEASURE = r"""#!/bin/bash
# measure <kind> <command...>: runs the command under /usr/bin/time; its arguments and costs go to
# two files of $BUILD_SCALE_LOG.
kind=$1
shift
id="$BUILD_SCALE_LOG/$kind.$$.${EPOCHREALTIME/./}"
printf '%s\n' "$PWD" "$@" >"$id.args"
exec /usr/bin/time -o "$id.time" -f '%U %S %e %M' "$@"
"""


def write_shims(folder):
    os.makedirs(folder, exist_ok=True)
    real_ccache = shutil.which("ccache")
    if real_ccache is None:
        raise SystemExit("build-scale: ccache is not installed; the test command uses it")
    if not os.path.exists("/usr/bin/time"):
        raise SystemExit("build-scale: /usr/bin/time is needed to measure each command")
    files = {
        "measure": MEASURE,
        "ccache": f'#!/bin/bash\nexec "{folder}/measure" compile "{real_ccache}" "$@"\n',
        "nproc": '#!/bin/bash\necho "${BUILD_SCALE_JOBS:?}"\n',
    }
    for name, text in files.items():
        path = os.path.join(folder, name)
        with open(path, "w") as f:
            f.write(text)
        os.chmod(path, 0o755)
    return real_ccache


# ---- The test command's stages ------------------------------------------------------------------


@dataclass
class Stage:
    name: str  # the build directory's name
    build_dir: str
    cmake_args: list
    ctest: list = None  # the ctest command line, when the test command runs the stage's tests
    timeout: int = 300


def _expand_defaults(value):
    value = re.sub(r"\$\{(\w+):-([^}]*)\}", lambda m: os.environ.get(m.group(1)) or m.group(2), value)
    return os.path.expandvars(value)


def parse_test_command(tree, jobs):
    """The build stages, their ctest commands and the exported settings of scripts/run-tests.sh."""
    with open(os.path.join(tree, "scripts/run-tests.sh")) as f:
        text = f.read().replace("\\\n", " ")
    stages, exports = [], {}
    for line in text.splitlines():
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        m = re.match(r"export (\w+)=(.*)$", line)
        if m:
            exports[m.group(1)] = _expand_defaults(shlex.split(m.group(2))[0]) if m.group(2) else ""
            continue
        line = re.sub(r"\$\{?root\}?", tree, line)
        line = re.sub(r"\$\{?jobs\}?|\$\(nproc\)", str(jobs), line)
        try:
            tokens = shlex.split(line)
        except ValueError:
            continue
        for i, tok in enumerate(tokens):
            if tok.endswith("scripts/build.sh") and i + 1 < len(tokens):
                d = tokens[i + 1]
                stages.append(Stage(os.path.basename(d), d, tokens[i + 2:]))
                break
        if "ctest" in tokens and "--test-dir" in tokens:
            d = tokens[tokens.index("--test-dir") + 1]
            for st in stages:
                if st.build_dir == d:
                    st.ctest = tokens
                    if "--timeout" in tokens:
                        st.timeout = int(tokens[tokens.index("--timeout") + 1])
    if not stages:
        raise SystemExit("build-scale: no scripts/build.sh stage found in scripts/run-tests.sh")
    return stages, exports


# ccache counters that are not results of a compile.
NOT_RESULTS = ("stats_", "files_in_cache", "cache_size", "local_storage", "remote_storage",
               "direct_cache_miss", "preprocessed_cache_miss", "cleanups")

# ---- Measured commands --------------------------------------------------------------------------


@dataclass
class Step:
    out: str  # relative to the build directory
    kind: str  # compile, link or other
    wall: float = 0.0  # from .ninja_log
    cpu: float = None  # user + system, when measured
    rss_kb: int = 0
    source: str = ""
    args: list = field(default_factory=list)
    category: str = "fixed"  # guest, test or fixed (compiles); game or fixed (links)
    landed: str = ""  # guest or test: a compile of the landed game code (a fixed one)
    size: int = 0
    dwo_size: int = 0  # split debug information beside the object
    input_bytes: int = 0
    guest_bytes: int = 0  # of the input, synthetic guest objects
    test_bytes: int = 0  # and synthetic test objects


@dataclass
class Build:
    stage: str
    wall: float
    cpu: float  # every process of the build (configure included)
    load_before: tuple
    load_after: tuple
    steps: list
    ccache: dict
    returncode: int


class Runner:
    def __init__(self, tree, work, jobs, shims, real_ccache, exports, ccache_dir):
        self.tree, self.work, self.jobs = tree, work, jobs
        self.shims, self.real_ccache = shims, real_ccache
        self.exports, self.ccache_dir = exports, ccache_dir

    def env(self, log):
        env = {k: v for k, v in os.environ.items() if not k.startswith("CCACHE_")}
        env.update(self.exports)
        env["CCACHE_DIR"] = self.ccache_dir
        env["PATH"] = self.shims + os.pathsep + env.get("PATH", "")
        env["BUILD_SCALE_JOBS"] = str(self.jobs)
        env["BUILD_SCALE_LOG"] = log
        return env

    def ccache(self, *args):
        env = {k: v for k, v in os.environ.items() if not k.startswith("CCACHE_")}
        env.update(self.exports)
        env["CCACHE_DIR"] = self.ccache_dir
        return subprocess.run([self.real_ccache, *args], env=env, capture_output=True, text=True,
                              check=False).stdout

    def ccache_stats(self):
        """ccache's counters of results: hits, misses and the reasons a compile was not cached."""
        stats = {}
        for line in self.ccache("--print-stats").splitlines():
            key, _, value = line.partition("\t")
            if value.strip().isdigit() and not key.startswith(NOT_RESULTS):
                stats[key] = int(value)
        return stats

    def timed(self, cmd, log, cwd=None):
        os.makedirs(log, exist_ok=True)
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        load = os.getloadavg()
        start = time.monotonic()
        with open(os.path.join(log, "output.txt"), "a") as out:
            # A session of its own, so that an interrupted run stops the whole build with it.
            proc = subprocess.Popen(cmd, env=self.env(log), cwd=cwd or self.tree, stdout=out,
                                    stderr=subprocess.STDOUT, start_new_session=True)
            try:
                rc = proc.wait()
            except BaseException:
                os.killpg(proc.pid, signal.SIGTERM)
                proc.wait()
                raise
        wall = time.monotonic() - start
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
        return rc, wall, cpu, load, os.getloadavg()

    def build(self, stage, log, extra=(), fresh=True, targets=None):
        """Builds the stage through build.sh (fresh: in an empty build directory), or only the given
        targets with cmake --build; returns what each step cost."""
        if fresh and os.path.exists(stage.build_dir):
            shutil.rmtree(stage.build_dir)
        launcher = f"{self.shims}/measure;link"
        if targets is None:
            cmd = [os.path.join(self.tree, "scripts/build.sh"), stage.build_dir, *stage.cmake_args,
                   f"-DCMAKE_CXX_LINKER_LAUNCHER={launcher}", f"-DCMAKE_C_LINKER_LAUNCHER={launcher}",
                   *extra]
        else:
            cmd = ["cmake", "--build", stage.build_dir, "--parallel", str(self.jobs), "--target",
                   *targets]
        ninja_log = os.path.join(stage.build_dir, ".ninja_log")
        skip = _ninja_log_length(ninja_log)
        before = self.ccache_stats()
        rc, wall, cpu, load0, load1 = self.timed(cmd, log)
        steps = read_steps(stage.build_dir, log, skip)
        after = self.ccache_stats()
        stats = {k: v - before.get(k, 0) for k, v in after.items() if v - before.get(k, 0)}
        return Build(stage.name, wall, cpu, load0, load1, steps, stats, rc)

    def tests(self, stage, log):
        """Runs the stage's ctest command as the test command does, with a JUnit report."""
        junit = os.path.join(log, "junit.xml")
        cmd = list(stage.ctest) + ["--output-junit", junit]
        rc, wall, cpu, load0, load1 = self.timed(cmd, log)
        cases = []
        if os.path.exists(junit):
            for case in ET.parse(junit).getroot().iter("testcase"):
                status = case.get("status", "run")
                failed = case.find("failure") is not None or status not in ("run", "passed")
                cases.append((case.get("name", ""), float(case.get("time", 0) or 0), failed))
        return {"returncode": rc, "wall": wall, "cpu": cpu, "load": (load0, load1), "cases": cases}


def _ninja_log_length(path):
    if not os.path.exists(path):
        return 0
    with open(path) as f:
        return sum(1 for _ in f)


def _output_of(args):
    for i, a in enumerate(args):
        if a == "-o" and i + 1 < len(args):
            return args[i + 1]
    return None


def _expand_response_files(args, cwd):
    out = []
    for a in args:
        if a.startswith("@") and os.path.exists(os.path.join(cwd, a[1:])):
            with open(os.path.join(cwd, a[1:])) as f:
                out += shlex.split(f.read())
        else:
            out.append(a)
    return out


def read_steps(build_dir, log, skip_lines=0):
    """The steps of the last build in build_dir: ninja's wall times, with the CPU time of every
    compile and link the shims saw."""
    build_dir = os.path.realpath(build_dir)
    steps = {}
    with open(os.path.join(build_dir, ".ninja_log")) as f:
        lines = f.read().splitlines()[max(skip_lines, 1):]
    for line in lines:
        parts = line.split("\t")
        if len(parts) >= 4 and not line.startswith("#"):
            start, end, out = int(parts[0]), int(parts[1]), parts[3]
            steps[out] = Step(out, "other", wall=(end - start) / 1000)
    for name in os.listdir(log):
        if not name.endswith(".time"):
            continue
        kind = name.split(".")[0]
        with open(os.path.join(log, name)) as f:
            fields = f.read().split()
        with open(os.path.join(log, name[:-5] + ".args")) as f:
            lines = f.read().splitlines()
        cwd, args = lines[0], lines[1:]
        if os.path.realpath(cwd) != build_dir:
            continue  # configure checks and the like
        try:
            user, system, elapsed, rss = float(fields[-4]), float(fields[-3]), float(fields[-2]), int(fields[-1])
        except (ValueError, IndexError):
            continue  # the command was killed before time wrote its line
        out = _output_of(args)
        if out is None:
            continue
        step = steps.setdefault(out, Step(out, kind, wall=elapsed))
        step.kind, step.cpu, step.rss_kb = kind, user + system, rss
        step.args = _expand_response_files(args, cwd)
        if kind == "compile" and "-c" in step.args:
            step.source = os.path.realpath(os.path.join(cwd, step.args[step.args.index("-c") + 1]))
    for step in steps.values():
        path = os.path.join(build_dir, step.out)
        step.size = os.path.getsize(path) if os.path.isfile(path) else 0
        dwo = os.path.splitext(path)[0] + ".dwo"
        step.dwo_size = os.path.getsize(dwo) if step.kind == "compile" and os.path.isfile(dwo) else 0
    # Measured files are removed so that a later build in the same log folder starts clean.
    for name in os.listdir(log):
        if name.endswith((".time", ".args")):
            os.remove(os.path.join(log, name))
    return list(steps.values())


def archive_members(path):
    out = subprocess.run(["ar", "t", path], capture_output=True, text=True, check=False).stdout
    return set(out.split())


def classify(steps, build_dir, guest_sources, test_sources, known, landed=None):
    """Marks compiles of synthetic guest and test sources (through unity files too) and links
    whose inputs hold synthetic objects; records the link inputs' sizes. known: the synthetic
    objects of the build directory (object name -> category and path), kept across its builds so
    that a rebuild after an edit still knows what its links take in."""
    for step in steps:
        if step.kind != "compile" or not step.source:
            continue
        sources = {step.source}
        if step.source.endswith((".cxx", ".cpp")) and "/Unity/" in step.source:
            with open(step.source) as f:
                sources = {os.path.realpath(p) for p in re.findall(r'#include "([^"]+)"', f.read())}
        if sources & guest_sources:
            step.category = "guest"
        elif sources & test_sources:
            step.category = "test"
        for kind, files in (landed or {}).items():
            if step.category == "fixed" and sources & files:
                step.landed = kind
        if step.category != "fixed":
            known[os.path.basename(step.out)] = (step.category, os.path.join(build_dir, step.out))
    sizes = {}
    for step in steps:
        if step.kind != "link":
            continue
        for a in step.args:
            if not a.endswith((".o", ".a")) or a.startswith("-"):
                continue
            path = os.path.join(build_dir, a)
            if not os.path.isfile(path):
                continue
            step.input_bytes += sizes.setdefault(path, os.path.getsize(path))
            members = [os.path.basename(a)] if a.endswith(".o") else archive_members(path)
            for member in members:
                if member in known:
                    category, obj = known[member]
                    size = sizes.setdefault(obj, os.path.getsize(obj) if os.path.isfile(obj) else 0)
                    if category == "guest":
                        step.guest_bytes += size
                    else:
                        step.test_bytes += size
        if step.guest_bytes or step.test_bytes:
            step.category = "game"
    return steps


def program_cases(programs, synthetic):
    """For each test program: its test cases and how many of them are synthetic."""
    out = {}
    for path in programs:
        listing = subprocess.run([path, "--gtest_list_tests"], capture_output=True, text=True,
                                 check=False, env={**os.environ, "ASAN_OPTIONS": "detect_leaks=0"})
        total = syn = 0
        suite = ""
        for line in listing.stdout.splitlines():
            if not line.strip():
                continue
            if not line.startswith(" "):
                suite = line.split()[0]
            else:
                total += 1
                syn += bool(synthetic.search(suite + line.split()[0]))
        out[os.path.basename(path)] = (syn, total)
    return out
