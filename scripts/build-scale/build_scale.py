#!/usr/bin/env python3
"""Build-scale benchmark: how the test command's builds grow with the game's code.

Copies the repository into a scratch tree without the landed game subsystems, adds N synthetic
subsystems shaped like them (and their tests), builds every stage of scripts/run-tests.sh cold
(empty ccache) and warm (ccache filled, fresh build directories), runs the tests, rebuilds after an
edit of one guest file, and projects the test command's time at the whole game's size.
See README.md in this folder.
"""

import argparse
import os
import pickle
import re
import shutil
import signal
import subprocess
import sys
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import scale_codegen  # noqa: E402
import scale_report  # noqa: E402
import scale_runs  # noqa: E402
import scale_tree  # noqa: E402

# The lines per work unit of the first seven units (the engine memory manager, the saved-value
# registry and the error records: 2772 guest lines, 2154 test lines).
GUEST_LINES_PER_UNIT = 396
TEST_LINES_PER_UNIT = 308

REPO = os.path.realpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "../.."))


def arguments():
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("--subsystems", "-n", type=int, default=20,
                   help="synthetic subsystems to add (default 20)")
    p.add_argument("--work", default="/tmp/tavo-build-scale",
                   help="scratch folder: tree, ccache, logs and report (default %(default)s)")
    p.add_argument("--jobs", "-j", type=int, default=4,
                   help="parallel jobs of the builds and tests (default 4: the machine is shared)")
    p.add_argument("--cores", type=int, default=8, help="cores of the projection (default 8)")
    p.add_argument("--game-units", type=float, default=1900,
                   help="work units of the whole game (default 1900)")
    p.add_argument("--guest-lines-per-unit", type=float, default=GUEST_LINES_PER_UNIT,
                   help="guest lines of one work unit (default %(default)s)")
    p.add_argument("--test-lines-per-unit", type=float, default=TEST_LINES_PER_UNIT,
                   help="test lines of one work unit (default %(default)s)")
    p.add_argument("--landed-units", type=float,
                   help="take the lines per unit from the landed code instead: the work units its "
                   "subsystem folders implement")
    p.add_argument("--stages", help="comma-separated build directories of run-tests.sh to measure "
                   "(default: all its build.sh stages)")
    p.add_argument("--shape-from-tree", action="store_true",
                   help="model the synthetic subsystems on the measured tree's mean subsystem "
                   "instead of the first seven units' (runs on different trees then differ)")
    p.add_argument("--rev", help="measure this commit (e.g. HEAD) instead of the working tree")
    p.add_argument("--no-tests", action="store_true", help="do not run the tests")
    p.add_argument("--no-edit", action="store_true", help="skip the edit-and-rebuild measurement")
    p.add_argument("--no-warm", action="store_true", help="skip the warm builds")
    p.add_argument("--prepare-only", action="store_true",
                   help="write the scratch tree with the synthetic subsystems and stop")
    p.add_argument("--report-only", action="store_true",
                   help="write the report again from the measurements of the last run in --work")
    p.add_argument("--repo", default=REPO, help=argparse.SUPPRESS)
    return p.parse_args()


def say(text):
    print(f"[{time.strftime('%H:%M:%S')}] {text}", flush=True)


def write_files(tree, files):
    paths = []
    for path, lines in files.items():
        full = os.path.join(tree, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as f:
            f.write("\n".join(lines) + "\n")
        paths.append(full)
    formatter = shutil.which("clang-format")
    if formatter and os.path.exists(os.path.join(tree, ".clang-format")):
        for k in range(0, len(paths), 200):
            subprocess.run([formatter, "-i", "--style=file", *paths[k:k + 200]], check=True, cwd=tree)
    return {p: scale_tree.count_lines(p) for p in paths}


def revision(repo, rev):
    if not rev:
        return "working tree"
    out = subprocess.run(["git", "-C", repo, "log", "-1", "--format=%h %s", rev], capture_output=True,
                         text=True, check=False).stdout.strip()
    return f"commit {out[:90]}"


def edit_guest_file(path, n):
    """A real change of one function: the Notify multiplier gets another value."""
    with open(path) as f:
        text = f.read()
    new, count = re.subn(r"return value \* (\d+)u", f"return value * {1000 + n}u", text, count=1)
    if not count:
        raise SystemExit(f"build-scale: nothing to edit in {path}")
    with open(path, "w") as f:
        f.write(new)


def main():
    a = arguments()
    if a.report_only:
        with open(os.path.join(os.path.realpath(a.work), "measurements.pickle"), "rb") as f:
            write_report(os.path.realpath(a.work), pickle.load(f))
        return
    # Stopped from outside: the running build's process group is stopped too (scale_runs).
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    work = os.path.realpath(a.work)
    tree = os.path.join(work, "tree")
    logs = os.path.join(work, "logs")
    load_start = os.getloadavg()
    say(f"load {load_start[0]:.1f} {load_start[1]:.1f} {load_start[2]:.1f} on {os.cpu_count()} CPUs; "
        f"{a.jobs} jobs")

    source = scale_tree.source_tree(a.repo, work, a.rev)
    survey = scale_tree.survey(source)
    if not survey.subsystems:
        raise SystemExit("build-scale: no landed subsystem folders under generated/default/<group>/")
    if a.shape_from_tree:
        shape = survey.shape()
        guest_pool = (survey.guest_runtime_includes, survey.count(survey.guest_files, r"\.cpp$"))
        test_pool = (survey.test_runtime_includes, len(survey.test_files))
    else:
        shape = scale_tree.FIRST_SHAPE
        guest_pool, test_pool = scale_tree.FIRST_GUEST_INCLUDES, scale_tree.FIRST_TEST_INCLUDES
    say(f"landed: {len(survey.subsystems)} subsystems, {survey.guest_lines} guest lines, "
        f"{survey.test_lines} test lines")

    for sub in (logs,):
        shutil.rmtree(sub, ignore_errors=True)
    clashes = scale_tree.addresses_in(source, scale_codegen.synthetic_ranges(a.subsystems))
    if clashes:
        raise SystemExit("build-scale: the repository uses guest addresses the synthetic code would "
                         "take; move the ranges in scale_codegen.py: "
                         + ", ".join(f"{lit} in {path}" for path, lit in clashes[:5]))
    copied = scale_tree.make_scratch_tree(source, tree)
    subs = scale_codegen.generate(
        a.subsystems, survey.groups, shape, lambda g: scale_tree.test_folder(survey, g),
        scale_tree.existing_includes(tree, guest_pool), scale_tree.existing_includes(tree, test_pool))
    guest = write_files(tree, {p: t for s in subs for p, t in s.files.items()})
    tests = write_files(tree, {p: t for s in subs for p, t in s.tests.items()})
    say(f"scratch tree: {copied} files copied, {len(guest)} guest files ({sum(guest.values())} lines) "
        f"and {len(tests)} test files ({sum(tests.values())} lines) added")

    if a.prepare_only:
        return
    shims = os.path.join(work, "shims")
    real_ccache = scale_runs.write_shims(shims)
    stages, exports = scale_runs.parse_test_command(tree, a.jobs)
    if a.stages:
        wanted = a.stages.split(",")
        stages = [s for s in stages if s.name in wanted]
        if not stages:
            raise SystemExit(f"build-scale: no stage named {a.stages}")
    ccache_dir = os.path.join(work, "ccache")
    shutil.rmtree(ccache_dir, ignore_errors=True)
    runner = scale_runs.Runner(tree, work, a.jobs, shims, real_ccache, exports, ccache_dir)

    guest_sources = {os.path.realpath(p) for p in guest}
    test_sources = {os.path.realpath(p) for p in tests}
    landed_sources = {"guest": {os.path.realpath(os.path.join(tree, p)) for p in survey.guest_files},
                      "test": {os.path.realpath(os.path.join(tree, p)) for p in survey.test_files}}
    builds, test_runs, edits = {}, {}, {}
    names = "|".join(re.escape(s.prefix) for s in subs)
    if a.landed_units:
        guest_per_unit = survey.guest_lines / a.landed_units
        test_per_unit = survey.test_lines / a.landed_units
    else:
        guest_per_unit, test_per_unit = a.guest_lines_per_unit, a.test_lines_per_unit
    synthetic_re = re.compile(rf"(^|/)({names})\w*Test\.")
    known = {s.name: {} for s in stages}  # synthetic objects per build directory

    def build(run, stage, **kw):
        say(f"{run}: building {stage.name}")
        b = runner.build(stage, os.path.join(logs, run, stage.name), **kw)
        if kw.get("fresh", True):
            known[stage.name].clear()
        scale_runs.classify(b.steps, stage.build_dir, guest_sources, test_sources, known[stage.name],
                            landed_sources)
        say(f"{run}: {stage.name} took {b.wall:.0f} s, CPU {b.cpu:.0f} s"
            + ("" if b.returncode == 0 else f", FAILED (see {logs}/{run}/{stage.name}/output.txt)"))
        return b

    for run in ("cold", "warm") if not a.no_warm else ("cold",):
        builds[run] = [build(run, s) for s in stages]
    if not a.no_tests:
        for s in stages:
            if s.ctest:
                say(f"tests: {s.name}")
                run = test_runs[s.name] = runner.tests(s, os.path.join(logs, "tests", s.name))
                last = builds["warm" if "warm" in builds else "cold"][stages.index(s)]
                programs = [os.path.join(s.build_dir, x.out) for x in last.steps
                            if x.kind == "link" and x.test_bytes]
                run["programs"] = scale_runs.program_cases(programs, synthetic_re)
                say(f"tests: {s.name} took {test_runs[s.name]['wall']:.0f} s")
    if not a.no_edit:
        first = stages[0]
        target = os.path.join(tree, next(p for p in subs[0].files if p.endswith("_ops0.cpp")))
        rel = os.path.relpath(target, tree)
        edit_guest_file(target, 1)
        b = build("edit", first, fresh=False, targets=["all"])
        edits["full build"] = (b, rel)
        # The test programs that hold the edited subsystem's tests.
        prefix = f"{subs[0].group}_{subs[0].name}_"
        programs = [os.path.basename(s.out) for s in b.steps if s.kind == "link"
                    and any(os.path.basename(x).startswith(prefix) for x in s.args)]
        if programs:
            edit_guest_file(target, 2)
            b = build("edit-targeted", first, fresh=False, targets=["tavo", *sorted(set(programs))])
            edits["tavo and " + ", ".join(sorted(set(programs)))] = (b, rel)

    ctx = {
        "source": f"{a.repo} ({revision(a.repo, a.rev)})", "work": work,
        "jobs": a.jobs, "cores": a.cores, "cpus": os.cpu_count(), "load_start": load_start,
        "landed_units": a.landed_units, "landed_subsystems": len(survey.subsystems),
        "landed_guest_lines": survey.guest_lines, "landed_test_lines": survey.test_lines,
        "guest_per_unit": guest_per_unit, "test_per_unit": test_per_unit, "game_units": a.game_units,
        "game_guest_lines": guest_per_unit * a.game_units,
        "game_test_lines": test_per_unit * a.game_units,
        "subsystems": a.subsystems, "syn_guest_files": len(guest),
        "syn_guest_lines": sum(guest.values()), "syn_test_files": len(tests),
        "syn_test_lines": sum(tests.values()), "syn_test_cases": sum(s.test_cases for s in subs),
        "stages": [(s.name, s.cmake_args) for s in stages],
        "landed_lines": {"guest": survey.guest_files, "test": survey.test_files},
        "builds": builds, "tests": test_runs, "edits": edits,
        "synthetic_re": synthetic_re,
    }
    ctx["scale_guest"] = ctx["game_guest_lines"] / max(ctx["syn_guest_lines"], 1)
    ctx["scale_test"] = ctx["game_test_lines"] / max(ctx["syn_test_lines"], 1)
    with open(os.path.join(work, "measurements.pickle"), "wb") as f:
        pickle.dump(ctx, f)
    write_report(work, ctx)


def write_report(work, ctx):
    text, data = scale_report.report(ctx)
    scale_report.write(os.path.join(work, "report.txt"), os.path.join(work, "report.json"), text, data)
    print()
    print(text, end="")
    say(f"report: {work}/report.txt and report.json")


if __name__ == "__main__":
    main()
