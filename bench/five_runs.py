#!/usr/bin/env python3
"""Runs benchmarks of tavo_bench five times each and prints one table row per benchmark.

Each benchmark runs in a process of its own (--benchmark_filter=^NAME$) with five repetitions.
A pair's figure is its "ratio" counter (the second side over the first), or the counter --figure
names; a benchmark without it gives its CPU time per iteration. A row holds the median of the five, their range and the spread,
(max - min) / median. A repetition that reports an error (a pair whose sides differ) marks the row.

    bench/five_runs.py build-X/bench/tavo_bench [REGEX] [--repetitions N] [--figure COUNTER]
                       [--json OUT]

REGEX picks the benchmarks (default: all of them); --json also writes every repetition's figure
and counters.
"""
import argparse
import json
import re
import statistics
import subprocess
import sys
import tempfile
import time


def list_benchmarks(binary, regex):
    out = subprocess.run([binary, "--benchmark_list_tests"], check=True, capture_output=True,
                         text=True).stdout
    pattern = re.compile(regex)
    return [line.strip() for line in out.splitlines() if line.strip() and pattern.search(line)]


def run_one(binary, name, repetitions, figure="ratio"):
    # The report goes to a file of its own: a benchmark's code may print to standard output.
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        command = [binary, "--benchmark_filter=^" + re.escape(name) + "$",
                   "--benchmark_repetitions=%d" % repetitions, "--benchmark_out=" + out.name,
                   "--benchmark_out_format=json"]
        started = time.monotonic()
        done = subprocess.run(command, capture_output=True, text=True)
        seconds = time.monotonic() - started
        text = out.read().decode()
    figures, unit, errors, counters = [], "ratio", [], []
    try:
        report = json.loads(text)
    except json.JSONDecodeError:
        return {"name": name, "figures": [], "unit": "", "errors": ["no report"],
                "counters": [], "seconds": seconds, "exit": done.returncode}
    for run in report.get("benchmarks", []):
        if run.get("run_type") != "iteration":
            continue
        if run.get("error_occurred"):
            errors.append(run.get("error_message", "error"))
            continue
        counters.append({k: v for k, v in run.items() if isinstance(v, (int, float))})
        if figure in run:
            unit = "ratio" if figure == "ratio" else figure
            figures.append(float(run[figure]))
        else:
            unit = run.get("time_unit", "ns")
            figures.append(float(run["cpu_time"]))
    return {"name": name, "figures": figures, "unit": unit, "errors": errors,
            "counters": counters, "seconds": seconds, "exit": done.returncode}


def number(value):
    return "{:,.0f}".format(value) if abs(value) >= 1000 else "%.3g" % value


def row(result):
    figures = result["figures"]
    if not figures:
        return "| %s | — | — | — | %s |" % (result["name"], "; ".join(result["errors"]) or "none")
    median = statistics.median(figures)
    low, high = min(figures), max(figures)
    spread = (high - low) / median * 100 if median else 0.0
    suffix = {"ratio": "×", "ns": " ns", "us": " µs", "ms": " ms"}.get(result["unit"],
                                                                        " " + result["unit"])
    note = "differs: " + "; ".join(result["errors"]) if result["errors"] else ""
    return "| %s | %s%s | %s–%s | %.0f %% | %s |" % (result["name"], number(median), suffix,
                                                    number(low), number(high), spread, note)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("binary")
    parser.add_argument("regex", nargs="?", default=".")
    parser.add_argument("--repetitions", type=int, default=5)
    parser.add_argument("--figure", default="ratio")
    parser.add_argument("--json")
    args = parser.parse_args()
    names = list_benchmarks(args.binary, args.regex)
    results = []
    print("| benchmark | median | range | spread | note |")
    print("|---|---|---|---|---|")
    failed = False
    for name in names:
        result = run_one(args.binary, name, args.repetitions, args.figure)
        results.append(result)
        failed = failed or result["exit"] != 0
        print(row(result), flush=True)
    total = sum(r["seconds"] for r in results)
    print("\n%d benchmarks, %.0f s" % (len(results), total), file=sys.stderr)
    if args.json:
        with open(args.json, "w") as f:
            json.dump(results, f, indent=1)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
