#!/usr/bin/env python3
"""CPU time per frame of the shipped tavo in the third level of the generated data set.

    bench/tavo_level_frame.py build-X [--frames 600] [--repetitions 3] [--perf]

The generator (tests/process_host/tavo_make_game_data) writes the data set; tavo then runs the
third level on SDL's dummy drivers twice per repetition: one run quits on a pad press at frame
WARM (the boot, the level's load and its first frames), the other at frame WARM + FRAMES. The
difference of the two runs' CPU time (user and system, every thread of the process) over FRAMES
is the CPU time of one frame of the level; the median of the repetitions is printed with its
range. Both runs take the same boot, load and quit, so these cancel.

With --perf the long run also runs under `perf record -e cpu-clock` and its samples are summed by
what they cost: the graphics layer, the classes of bench/profile_shares.py (the guest model's call
mechanics are the "table and method calls" row: the function table, the methods' slots, the
trace hook), the game's code; each row with its share of the frame's time.
"""
import argparse
import os
import re
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from profile_shares import CLASSES  # noqa: E402

WARM = 120
LAUNCH_LINE = "default.xex -level quarry"


def run_tavo(host, data, quit_frame, perf_data=None):
    """Runs tavo until the level's script quits on the press at quit_frame; answers its CPU
    seconds (every thread) and whether the run ended by itself."""
    env = dict(os.environ)
    env.update({
        "SDL_VIDEODRIVER": "dummy", "SDL_AUDIODRIVER": "dummy", "TAVO_NONINTRUSIVE": "1",
        "TAVO_TEST_SECONDS": "120", "TAVO_TEST_SKY_CLEAR": "background",
        # Presses after the first stand in for one that came while the level was loading.
        "TAVO_INPUT_SCHEDULE": ",".join("%d:a" % (quit_frame + 30 * k) for k in range(4)),
    })
    command = [os.path.join(host, "tavo"), "--game_data_root=" + data,
               "--launch_line=" + LAUNCH_LINE]
    if perf_data:
        command = ["perf", "record", "-q", "-e", "cpu-clock", "-F", "2000", "-o", perf_data,
                   "--"] + command
    with tempfile.TemporaryDirectory() as work:
        with open(os.path.join(work, "output.txt"), "w+") as output:
            child = subprocess.Popen(command, cwd=work, env=env, stdout=output,
                                     stderr=subprocess.STDOUT)
            _, status, usage = os.wait4(child.pid, 0)
            child.returncode = os.waitstatus_to_exitcode(status)
            output.seek(0)
            text = output.read()
    ended = child.returncode == 0 and "M6 bounded_exit" not in text
    return usage.ru_utime + usage.ru_stime, ended


# The classes of the profile: the graphics layer's own work (the recording device's resolves and
# draw hashes, which no console draw does) first, the game's code (its functions with their
# inlined big-endian loads and stores) last, and between them those of bench/profile_shares.py.
PROFILE_CLASSES = ([("graphics layer", r"vdk::graphics::")] + CLASSES +
                   [("the game's code", r"tavo::|__imp__sub_")])


def shares(perf_data):
    report = subprocess.run(["perf", "report", "-i", perf_data, "--stdio", "--no-children",
                             "--sort", "symbol", "--percent-limit", "0"],
                            capture_output=True, text=True).stdout
    totals = {name: 0.0 for name, _ in PROFILE_CLASSES}
    totals["the rest"] = 0.0
    for line in report.splitlines():
        m = re.match(r"\s*([0-9.]+)%\s+(\[.\])\s+(.*)", line)
        if not m:
            continue
        percent, kind, symbol = float(m.group(1)), m.group(2), m.group(3)
        text = kind + " " + symbol
        for name, pattern in PROFILE_CLASSES:
            if re.search(pattern, text if name == "kernel" else symbol):
                totals[name] += percent
                break
        else:
            totals["the rest"] += percent
    return totals


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--frames", type=int, default=600)
    parser.add_argument("--repetitions", type=int, default=3)
    parser.add_argument("--perf", action="store_true")
    args = parser.parse_args()
    host = os.path.join(os.path.abspath(args.build), "tests", "process_host")
    with tempfile.TemporaryDirectory() as data:
        subprocess.run([os.path.join(host, "tavo_make_game_data"), data], check=True)
        per_frame = []
        for _ in range(args.repetitions):
            short, short_ended = run_tavo(host, data, WARM)
            long, long_ended = run_tavo(host, data, WARM + args.frames)
            if not (short_ended and long_ended):
                print("a run did not end by itself", file=sys.stderr)
                return 1
            per_frame.append((long - short) / args.frames * 1000.0)
        median = statistics.median(per_frame)
        print("third level frame: %.3f ms CPU (median of %d; %.3f .. %.3f), %d frames, goal 5 ms"
              % (median, len(per_frame), min(per_frame), max(per_frame), args.frames))
        if args.perf:
            with tempfile.NamedTemporaryFile(suffix=".data") as perf_data:
                run_tavo(host, data, WARM + args.frames, perf_data.name)
                for name, percent in shares(perf_data.name).items():
                    print("  %-24s %5.1f %%  %.3f ms" % (name, percent, median * percent / 100))
    return 0


if __name__ == "__main__":
    sys.exit(main())
