#!/usr/bin/python3
"""How long a repeat ./scripts/run.sh takes to show the window on a machine
already set up, beside the program started directly. The difference is what
run.sh adds: the package and module checks and the build check.

Run on a display of its own; prints figures. Not a build target: run.sh
checks the checkout's build folder itself, which a build running this
would hold.

    scripts/gui-session.sh bench/run_script/repeat_start.py 5 . build/quillmere
"""
import os
import signal
import statistics
import subprocess
import sys
import time


def window_shown():
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Quillmere$"],
                           capture_output=True, text=True)
    return found.returncode == 0 and found.stdout.strip() != ""


def time_to_window(command):
    start = time.monotonic()
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               start_new_session=True)
    try:
        while not window_shown():
            if process.poll() is not None:
                raise SystemExit(f"{command[0]} ended without a window")
            if time.monotonic() - start > 120:
                raise SystemExit(f"{command[0]} showed no window within 120 s")
            time.sleep(0.01)
        return (time.monotonic() - start) * 1000
    finally:
        os.killpg(process.pid, signal.SIGTERM)
        process.wait()
        while window_shown():
            time.sleep(0.01)


def spread(values):
    return f"{statistics.median(values):7.0f} ({min(values):.0f}-{max(values):.0f})"


def main():
    runs, checkout, program = int(sys.argv[1]), sys.argv[2], sys.argv[3]
    run_script = os.path.join(checkout, "scripts", "run.sh")
    time_to_window([run_script])  # the first may still install or build
    script, direct = [], []
    for _ in range(runs):
        script.append(time_to_window([run_script]))
        direct.append(time_to_window([program]))
    print(f"Start to mapped window, {runs} runs each, ms, median (min-max)")
    print(f"  ./scripts/run.sh again      {spread(script)}")
    print(f"  the program alone           {spread(direct)}")
    added = [s - d for s, d in zip(script, direct)]
    print(f"  added by run.sh             {spread(added)}")


if __name__ == "__main__":
    main()
