"""Figures of the measured builds and their projection to the whole game.

The model (stated in the report too):
- Compiles scale linearly: CPU per synthetic guest (test) line times the game's guest (test) lines,
  plus the fixed CPU of everything else. On `cores` cores they run in parallel: CPU / cores.
- A link's time is taken as proportional to its input bytes: the synthetic objects in it are scaled
  to the game's size, the rest stays. Links that hold game objects come after the game's compiles
  and run in parallel with each other: the phase takes max(longest, sum / cores). Links without
  game objects join the parallel compile pool.
- The rest of a build's CPU (configure, ninja, archives, copies) is taken as serial.
- Test runs: the CPU of the synthetic tests (their share of the run by JUnit wall time) scales with
  the game's test lines; all test CPU runs in parallel on `cores` cores.
"""

import json


def _mb(n):
    return n / 1e6


def _cpu(step):
    return step.cpu if step.cpu is not None else step.wall


class BuildFigures:
    def __init__(self, build, scale_guest, scale_test, cores):
        self.b, self.sg, self.st, self.cores = build, scale_guest, scale_test, cores
        self.compiles = [s for s in build.steps if s.kind == "compile"]
        self.links = [s for s in build.steps if s.kind == "link"]
        self.by = {c: [s for s in self.compiles if s.category == c] for c in ("guest", "test", "fixed")}
        self.unmeasured = sum(1 for s in build.steps if s.kind in ("compile", "link") and s.cpu is None)

    def cpu(self, category):
        return sum(_cpu(s) for s in self.by[category])

    def bytes(self, category):
        return sum(s.size for s in self.by[category])

    def dwo_bytes(self, category):
        return sum(s.dwo_size for s in self.by[category])

    def link_time(self, step):
        return _cpu(step) if step.cpu is not None else step.wall

    def projected_link(self, step):
        if not step.input_bytes:
            return self.link_time(step), step.input_bytes
        g, t = step.guest_bytes, step.test_bytes
        projected = step.input_bytes - g - t + g * self.sg + t * self.st
        return self.link_time(step) * projected / step.input_bytes, projected

    @property
    def other_cpu(self):
        measured = sum(_cpu(s) for s in self.compiles) + sum(_cpu(s) for s in self.links)
        return max(self.b.cpu - measured, 0.0)

    def link_phase(self, links):
        times = [self.projected_link(s)[0] for s in links]
        return max(max(times, default=0.0), sum(times) / self.cores)

    def projection(self):
        compile_cpu = self.cpu("fixed") + self.cpu("guest") * self.sg + self.cpu("test") * self.st
        fixed_links = sum(self.link_time(s) for s in self.links if s.category != "game")
        game_links = [s for s in self.links if s.category == "game"]
        parallel = (compile_cpu + fixed_links) / self.cores
        serial_links = self.link_phase(game_links)
        return {"compile_cpu": compile_cpu, "parallel": parallel, "game_links": serial_links,
                "other": self.other_cpu, "total": parallel + serial_links + self.other_cpu}


class TestFigures:
    """A test run. A CTest test is one test case (its name names the case) or a shard of a test
    program ("<program>.shard1of4"), whose synthetic share is that of the program's cases."""

    def __init__(self, run, synthetic, scale_test, cores):
        self.run, self.cores, self.st = run, cores, scale_test
        cases = run["cases"]
        programs = run.get("programs", {})
        self.synthetic_cases = sum(s for s, _ in programs.values())
        self.failed = [c[0] for c in cases if c[2]]
        syn_wall = 0.0
        for name, wall, _ in cases:
            if synthetic.search(name):
                syn_wall += wall
                continue
            program = name.split(".")[0]
            if program in programs and programs[program][1]:
                syn_wall += wall * programs[program][0] / programs[program][1]
        total_wall = sum(c[1] for c in cases) or 1.0
        share = syn_wall / total_wall
        self.syn_cpu = run["cpu"] * share
        self.fixed_cpu = run["cpu"] - self.syn_cpu

    def projection(self):
        return (self.fixed_cpu + self.syn_cpu * self.st) / self.cores


def _fmt_s(x):
    return f"{x:8.1f} s" if x < 600 else f"{x:8.1f} s ({x / 60:.1f} min)"


def _load(build):
    return f"load {build.load_before[0]:.1f} -> {build.load_after[0]:.1f}"


def report(ctx):
    """The report text and its figures as a dict (for report.json)."""
    sg, st, cores = ctx["scale_guest"], ctx["scale_test"], ctx["cores"]
    skip = ("builds", "tests", "edits", "synthetic_re", "landed_lines")
    out, data = [], {"context": {k: v for k, v in ctx.items() if k not in skip}}
    w = out.append
    w("== build-scale report")
    w(f"tree: {ctx['source']}   work: {ctx['work']}   jobs: {ctx['jobs']}   projected on {cores} cores")
    w(f"load at start: {ctx['load_start'][0]:.1f} {ctx['load_start'][1]:.1f} {ctx['load_start'][2]:.1f} "
      f"on {ctx['cpus']} CPUs")
    w("")
    w(f"landed game code: {ctx['landed_subsystems']} subsystems, {ctx['landed_guest_lines']} guest "
      f"lines and {ctx['landed_test_lines']} test lines"
      + (f" in {ctx['landed_units']:g} units" if ctx["landed_units"] else ""))
    w(f"per unit: {ctx['guest_per_unit']:.0f} guest lines, {ctx['test_per_unit']:.0f} test lines "
      + ("(from the landed code)" if ctx["landed_units"] else "(the first seven units' figure)"))
    w(f"whole game ({ctx['game_units']} units): {ctx['game_guest_lines']:.0f} guest lines, "
      f"{ctx['game_test_lines']:.0f} test lines")
    w(f"synthetic: {ctx['subsystems']} subsystems, {ctx['syn_guest_files']} guest files "
      f"({ctx['syn_guest_lines']} lines), {ctx['syn_test_files']} test files "
      f"({ctx['syn_test_lines']} lines), {ctx['syn_test_cases']} test cases")
    w(f"scale to the whole game: guest x{sg:.1f}, tests x{st:.1f}")
    w("")
    data["builds"] = {}
    projections = {}
    for run, builds in ctx["builds"].items():
        for b in builds:
            f = BuildFigures(b, sg, st, cores)
            p = f.projection()
            projections[(run, b.stage)] = p
            key = f"{run}/{b.stage}"
            w(f"-- {key}: wall {b.wall:.1f} s, CPU {b.cpu:.1f} s at {ctx['jobs']} jobs ({_load(b)})"
              + ("" if b.returncode == 0 else f"   BUILD FAILED (exit {b.returncode})"))
            for cat, lines in (("guest", ctx["syn_guest_lines"]), ("test", ctx["syn_test_lines"])):
                n = len(f.by[cat])
                if not n:
                    w(f"   {cat:5} compiles: none")
                    continue
                cpu = f.cpu(cat)
                w(f"   {cat:5} compiles: {n:4} files, CPU {cpu:7.1f} s = {1000 * cpu / max(lines, 1):6.2f} ms "
                  f"per line, mean {cpu / max(n, 1):5.2f} s per file; objects {_mb(f.bytes(cat)):7.1f} MB = "
                  f"{f.bytes(cat) / max(lines, 1) / 1000:5.1f} kB per line"
                  + (f" (+ {f.dwo_bytes(cat) / max(lines, 1) / 1000:.1f} kB split debug information)"
                     if f.dwo_bytes(cat) else ""))
            for cat in ("guest", "test"):
                landed = [s for s in f.by["fixed"] if s.landed == cat]
                lines = sum(ctx["landed_lines"][cat].values())
                if landed:
                    cpu = sum(_cpu(s) for s in landed)
                    size = sum(s.size for s in landed)
                    w(f"   (landed {cat}: {len(landed)} files, CPU {cpu:.1f} s = {1000 * cpu / lines:.2f} ms "
                      f"per line, objects {size / lines / 1000:.1f} kB per line)")
            w(f"   fixed compiles: {len(f.by['fixed']):4} files, CPU {f.cpu('fixed'):7.1f} s; "
              f"objects {_mb(f.bytes('fixed')):7.1f} MB;  rest of the build (configure, archives, "
              f"copies): CPU {f.other_cpu:.1f} s")
            if f.unmeasured:
                w(f"   ({f.unmeasured} steps had no CPU record: their wall time is used)")
            w(f"   ccache: " + ", ".join(f"{k} {v}" for k, v in sorted(b.ccache.items())))
            for s in sorted(f.links, key=lambda s: -f.link_time(s))[:8]:
                t, size = f.projected_link(s)
                w(f"   link {s.out:40} {f.link_time(s):6.2f} s CPU ({s.wall:6.2f} s wall), "
                  f"{_mb(s.input_bytes):7.1f} MB in, {s.rss_kb / 1024:6.0f} MB peak"
                  + (f"  -> whole game {t:7.1f} s, {_mb(size):8.0f} MB in" if s.category == "game" else ""))
            w(f"   projected at whole-game size: compiles {_fmt_s(p['compile_cpu'])} CPU, "
              f"build {_fmt_s(p['total'])} on {cores} cores "
              f"(parallel {p['parallel']:.0f} s + game links {p['game_links']:.0f} s + rest {p['other']:.0f} s)")
            data["builds"][key] = {
                "wall": b.wall, "cpu": b.cpu, "load": [b.load_before, b.load_after], "ccache": b.ccache,
                "returncode": b.returncode,
                "compile_cpu": {c: f.cpu(c) for c in f.by}, "object_bytes": {c: f.bytes(c) for c in f.by},
                "dwo_bytes": {c: f.dwo_bytes(c) for c in f.by},
                "files": {c: len(f.by[c]) for c in f.by}, "other_cpu": f.other_cpu,
                "links": [{"out": s.out, "cpu": s.cpu, "wall": s.wall, "rss_kb": s.rss_kb,
                           "input_bytes": s.input_bytes, "game": s.category == "game",
                           "projected": f.projected_link(s)} for s in f.links],
                "projection": p}
            w("")
    tests = {}
    data["tests"] = {}
    for stage, run in ctx["tests"].items():
        t = TestFigures(run, ctx["synthetic_re"], st, cores)
        tests[stage] = t
        n = max(t.synthetic_cases, 1)
        w(f"-- tests/{stage}: wall {run['wall']:.1f} s, CPU {run['cpu']:.1f} s, {len(run['cases'])} CTest "
          f"tests; {t.synthetic_cases} synthetic test cases; exit {run['returncode']}")
        w(f"   synthetic tests: CPU {t.syn_cpu:.1f} s = {1000 * t.syn_cpu / n:.2f} ms per test case; "
          f"the rest: CPU {t.fixed_cpu:.1f} s;  projected whole game {_fmt_s(t.projection())} on {cores} cores")
        if t.failed:
            w(f"   FAILED: {', '.join(t.failed[:10])}" + (" ..." if len(t.failed) > 10 else ""))
        data["tests"][stage] = {"wall": run["wall"], "cpu": run["cpu"], "tests": len(run["cases"]),
                                "synthetic": t.synthetic_cases, "synthetic_cpu": t.syn_cpu,
                                "fixed_cpu": t.fixed_cpu, "failed": t.failed, "projection": t.projection()}
        w("")
    for name, (b, file) in ctx["edits"].items():
        f = BuildFigures(b, sg, st, cores)
        compiles = sum(_cpu(s) for s in f.compiles)
        phase = f.link_phase([s for s in f.links if s.category == "game"])
        rest = f.other_cpu + sum(f.link_time(s) for s in f.links if s.category != "game")
        w(f"-- edit of {file}, {name}: wall {b.wall:.1f} s, CPU {b.cpu:.1f} s ({_load(b)})"
          + ("" if b.returncode == 0 else f"   BUILD FAILED (exit {b.returncode})"))
        w(f"   rebuilt: {len(f.compiles)} compiles (CPU {compiles:.1f} s), links: "
          + ", ".join(f"{s.out} {f.link_time(s):.2f} s" for s in f.links))
        total = compiles + phase + rest
        w(f"   projected at whole-game size: {total:.1f} s (compile {compiles:.1f} s + game links "
          f"{phase:.1f} s + rest {rest:.1f} s); goal under 15 s")
        data.setdefault("edits", {})[name] = {"wall": b.wall, "cpu": b.cpu, "file": file,
                                              "compile_cpu": compiles, "projected": total,
                                              "links": [(s.out, f.link_time(s)) for s in f.links]}
        w("")
    w(f"== projected test command at whole-game size on {cores} cores")
    stages = [b.stage for b in ctx["builds"].get("cold", [])]
    for run in ("cold", "warm"):
        if not all((run, s) in projections for s in stages) or not stages:
            continue
        parts = [f"{s}: build {projections[(run, s)]['total'] / 60:.1f} min" +
                 (f" + tests {tests[s].projection() / 60:.2f} min" if s in tests else "") for s in stages]
        total = sum(projections[(run, s)]["total"] + (tests[s].projection() if s in tests else 0)
                    for s in stages)
        goal = 30 if run == "cold" else 5
        w(f"   {run}: {total / 60:6.1f} min (goal under {goal} min)   [" + "; ".join(parts) + "]")
        data.setdefault("summary", {})[run] = total
    if not ctx["tests"]:
        w("   (tests not run: the projection holds the builds only)")
    w("   not included: install-deps, the benchmark smoke run, the launcher's MinGW build and Wine tests")
    w("")
    w("model: compiles linear in lines (per-line CPU of the synthetic files); a link's time")
    w("proportional to its input bytes; game links after the compiles, in parallel with each other;")
    w("the rest of the build serial; tests parallel, synthetic share scaled by test lines. CPU times")
    w("rise with the machine's load: read them with the load shown.")
    return "\n".join(out) + "\n", data


def write(path_text, path_json, text, data):
    with open(path_text, "w") as f:
        f.write(text)
    with open(path_json, "w") as f:
        json.dump(data, f, indent=1, default=str)
