#!/usr/bin/env python3
"""Profiles one benchmark of tavo_bench with perf and sums its self time by what the model costs.

    bench/profile_shares.py build-X/bench/tavo_bench '^NAME$' [--repetitions N] [--top K]

The benchmark runs under `perf record -e cpu-clock` (a software clock: it needs no hardware
counters) with N repetitions. Each symbol's self time goes to the first class whose pattern it
matches: the guest locks (the console's critical sections and the host mutexes under them), the
allocators (the guest heap, the framework allocator and its block pools), the committed-memory
checks that guard reads through guest data (Holds and the commit bitmap), the calls through the
function table and the methods' slots (typed faces, the register adapters, the trace hook), the
clocks, the kernel, the benchmark's own host side, and the rest (the subsystem's own code, with its
big-endian loads and stores inlined). Both sides of a pair run in the profile; the host side's
share is its own row. The K largest symbols are listed after the classes.
"""
import argparse
import re
import subprocess
import sys
import tempfile

CLASSES = [
    ("guest locks", r"CriticalSection|pthread_mutex|FrameworkScopedLock|MasterLock|LockScope|"
                    r"FrameworkLock|LockRank|lll_lock|futex"),
    ("allocators", r"GuestHeap|FrameworkAllocate|FrameworkFree|FrameworkNew|FrameworkDelete|"
                   r"BlockPool|ProcessHeap|\bmalloc\b|\bfree\b|_int_malloc|_int_free|cfree|"
                   r"operator new|operator delete"),
    ("memory checks", r"Holds|IsCommitted|IsRangeCommitted|IsGuestRangeCommitted|"
                      r"LiveRecord|Validat"),
    ("table and method calls", r"CallMethod|vdk::guest::Method|FunctionTable|TypedFunction|"
                               r"Adapter|Trampoline|vdk::guest::Enter|TraceHook|HostFunction|"
                               r"GuestCall|CallIndirect|CallGuest|CallerFor"),
    ("clocks", r"clock_gettime|vdso|Now\b|QueryPerformance|TimeBase|GetTickCount"),
    ("kernel", r"^\[k\]"),
    ("host side of the pair", r"[Hh]ost[A-Z_]|host_|bench::host|HostSide|HostCall|"
                              r"std::_Hashtable|std::__detail|std::_Rb_tree|memmove|memcpy|"
                              r"memset|strlen"),
]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("binary")
    parser.add_argument("filter")
    parser.add_argument("--repetitions", type=int, default=20)
    parser.add_argument("--top", type=int, default=8)
    args = parser.parse_args()
    with tempfile.NamedTemporaryFile(suffix=".data") as data:
        subprocess.run(["perf", "record", "-q", "-e", "cpu-clock", "-F", "10000", "-o", data.name,
                        args.binary, "--benchmark_filter=" + args.filter,
                        "--benchmark_repetitions=%d" % args.repetitions],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        report = subprocess.run(["perf", "report", "-i", data.name, "--no-children", "-g", "none",
                                 "--sort", "sym", "--stdio", "--percent-limit", "0"],
                                check=True, capture_output=True, text=True).stdout
    rows = []
    for line in report.splitlines():
        m = re.match(r"\s*([0-9.]+)%\s+(\[[.k]\])\s+(.*)$", line)
        if m:
            rows.append((float(m.group(1)), m.group(2), m.group(3).strip()))
    shares = {name: 0.0 for name, _ in CLASSES}
    shares["the subsystem's own code"] = 0.0
    skip = re.compile(r"_dl_|do_lookup_x|dl_main|TimerResolution|benchmark::")
    for percent, kind, symbol in rows:
        if skip.search(symbol):
            continue
        text = "[k] " + symbol if kind == "[k]" else symbol
        for name, pattern in CLASSES:
            if re.search(pattern, text):
                shares[name] += percent
                break
        else:
            shares["the subsystem's own code"] += percent
    total = sum(shares.values()) or 1.0
    for name, value in shares.items():
        print("%-28s %5.1f %%" % (name, 100.0 * value / total))
    print("largest symbols:")
    for percent, kind, symbol in rows[:args.top]:
        print("  %5.1f %%  %s" % (100.0 * percent / total, symbol[:110]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
