#!/usr/bin/python3
"""The program's options, run as a user or a desktop runs it: what each line
prints, where, and the exit status. No display is needed: every line here
ends before a window could open.

Usage: command_line_test.py <quillmere>
"""
import os
import subprocess
import sys

# (row, arguments, status, stdout, stderr): stdout exact, stderr a part of it.
CASES = [
    ("version", ["--version"], 0, "Quillmere 0.1.1\n", ""),
    ("version wins over a file", ["notes.md", "--version"], 0, "Quillmere 0.1.1\n", ""),
    ("help", ["--help"], 0, None, ""),
    ("unknown option", ["--bogus"], 2, "", "quillmere: unknown option '--bogus'\n"),
    ("unknown short option", ["-v"], 2, "", "unknown option '-v'"),
    ("GTK's options are not taken", ["--display=:0"], 2, "", "unknown option '--display=:0'"),
    ("test program's option", ["--automation"], 2, "", "unknown option '--automation'"),
    ("two files", ["a.md", "b.md"], 2, "", "more than one file"),
]


def main():
    program = sys.argv[1]
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    failures = []
    for row, arguments, status, stdout, stderr in CASES:
        run = subprocess.run([program, *arguments], capture_output=True, text=True, env=env, timeout=60)
        problems = []
        if run.returncode != status:
            problems.append(f"status {run.returncode}, expected {status}")
        if stdout is not None and run.stdout != stdout:
            problems.append(f"stdout {run.stdout!r}, expected {stdout!r}")
        if stderr not in run.stderr or (not stderr and run.stderr):
            problems.append(f"stderr {run.stderr!r}, expected {stderr!r}")
        if row == "help" and not run.stdout.startswith("Usage: quillmere [FILE]\n"):
            problems.append(f"help text {run.stdout!r}")
        if status == 2 and "--help" not in run.stderr:
            problems.append("a refusal points to --help")
        for problem in problems:
            failures.append(f"{row}: {problem}")
        print(("not ok" if problems else "ok") + f" - {row}")
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
