"""Stand-in for the installation's settings script in the PC settings panel's runner tests.

Run as `python3 -B tavo_installer.py <command> [arguments] [--result-file <path>] --home <home>`.
"launcher-model" prints a small settings model. Every argument of the form do:<action>[=<value>]
is then carried out in order; all other arguments are only read.
"""
import os
import signal
import subprocess
import sys
import time

MODEL = (
    "TAVO_LAUNCHER_MODEL\t5\n"
    "LANG\tlanguage\tde\n"
    "SETTINGS\tok\tcustom\thdplus\tEigenes\textra\n"
    "REVISION\trev-3\n"
    "UISTRING\tDisplay\tAnzeige\n"
    "GROUP\tdisplay\tDisplay\n"
    "SETTING\tdisplay\tdisplay\tpreference\tplatform\tDisplay mode\t\t\twindowed\twindowed\twindowed\n"
    "VALUE\tdisplay\twindowed\tWindow\n"
    "VALUE\tdisplay\tfullscreen\tFullscreen\n"
    "END\n"
)


def value_after(arguments, option):
    if option in arguments:
        at = arguments.index(option)
        if at + 1 < len(arguments):
            return arguments[at + 1]
    return None


def as_bytes(text):
    return os.fsencode(text)


def open_descriptors():
    found = []
    for fd in range(3, 256):
        try:
            os.fstat(fd)
            found.append(str(fd))
        except OSError:
            pass
    return ",".join(found)


def main():
    arguments = sys.argv[1:]
    result_file = value_after(arguments, "--result-file")
    out = sys.stdout.buffer
    if arguments and arguments[0] == "launcher-model":
        out.write(MODEL.encode())
        out.flush()
    for argument in arguments:
        if not argument.startswith("do:"):
            continue
        action, _, value = argument[3:].partition("=")
        if action == "print":
            out.write(as_bytes(value))
            out.flush()
        elif action == "stderr":
            sys.stderr.buffer.write(as_bytes(value))
            sys.stderr.buffer.flush()
        elif action == "args":
            # The -B flag, then the argument vector, each item ended by a NUL byte.
            items = ["B=%d" % sys.flags.dont_write_bytecode] + sys.argv
            out.write(b"".join(as_bytes(item) + b"\0" for item in items))
            out.flush()
        elif action == "result":
            with open(result_file, "wb") as result:
                result.write(as_bytes(value))
        elif action == "signal":
            # Tells the waiting test that the steps before this one are done: the file appears
            # whole (written beside it, then renamed), so its existence is the signal.
            with open(value + ".part", "wb") as signal_file:
                signal_file.write(b"PID %d\n" % os.getpid())
            os.rename(value + ".part", value)
        elif action == "drop-result":
            os.remove(result_file)
        elif action == "replace-result":
            # Puts something that is no regular file where the result file was.
            os.remove(result_file)
            if value == "fifo":
                os.mkfifo(result_file)
            elif value == "directory":
                os.mkdir(result_file)
            elif value == "link-to-fifo":
                os.mkfifo(result_file + ".fifo")
                os.symlink(result_file + ".fifo", result_file)
            elif value == "link-to-file":
                with open(result_file + ".txt", "wb") as target:
                    target.write(b"CODE=STALE\n")
                os.symlink(result_file + ".txt", result_file)
        elif action == "flood":
            left = int(value)
            while left > 0:
                chunk = min(left, 65536)
                out.write(b"x" * chunk)
                left -= chunk
            out.flush()
        elif action == "pid":
            out.write(b"PID %d\n" % os.getpid())
            out.flush()
        elif action == "chatter":
            # Prints without pause for far longer than the tests' deadlines, then ends normally,
            # so that a runner that misses its deadline fails the test instead of hanging it.
            end = time.monotonic() + 20
            while time.monotonic() < end:
                out.write(b"chatter\n")
                out.flush()
        elif action == "hang":
            time.sleep(20)
        elif action == "orphan":
            # A process of its own that keeps the output pipe open after this script has ended.
            child = subprocess.Popen([sys.executable, "-c", "import time; time.sleep(60)"])
            out.write(b"ORPHAN %d\n" % child.pid)
            out.flush()
        elif action == "child-state":
            blocked = signal.pthread_sigmask(signal.SIG_BLOCK, [])
            stdin_bytes = len(sys.stdin.buffer.read())
            out.write(("STDIN %d\nFDS %s\nBLOCKED %d\n"
                       % (stdin_bytes, open_descriptors(), len(blocked))).encode())
            out.flush()
        elif action == "env":
            out.write(b"ENV %s\n" % as_bytes(os.environ.get(value, "<unset>")))
            out.flush()
        elif action == "kill-self":
            os.kill(os.getpid(), signal.SIGTERM)
            time.sleep(10)
        elif action == "exit":
            out.flush()
            sys.exit(int(value))
    return 0


if __name__ == "__main__":
    sys.exit(main())
