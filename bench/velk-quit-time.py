#!/usr/bin/python3
"""velk-quit-time.py [-n RUNS] VELK_APP SECRET_STORE_PROBE POUCHDB_SERVER: how long a quit takes as the user
sees it, with eight tabs and an open question whose sync server (pouchdb-server) is stopped with SIGSTOP.
Each run quits once by Ctrl+Shift+Q (the time taken just before `xdotool key` is started) and once by
SIGTERM (the time taken just before kill()), and times the process gone through its pidfd; the runs are
those of tests/Velk/App/QuitWithStoppedSyncUnderOpenboxTest.py, with its checks (a failed one is printed and the runs go on). Prints each run, then per
way of quitting the runs, the least, the median and the most, and how many ended past 2 s. Runs under a
display, openbox and a private bus of its own; from the top of the tree after building, e.g.
  tests/run-under-dbus-xvfb /usr/bin/python3 bench/velk-quit-time.py -n 10 build/src/Velk/velk-app \\
      build/tests/support/secret-store-probe node_modules/.bin/pouchdb-server
and beside `stress-ng --cpu 8` for the figure on a busy machine. Default: 10 runs.
"""
import argparse
import os
import statistics
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "Velk", "App"))
from EndingUnderOpenboxTest import PouchServer, sync_settings  # noqa: E402
from QuitWithStoppedSyncUnderOpenboxTest import LIMIT_MS, quit_with_server_stopped  # noqa: E402
from velkapp import Failure, Keyring, WindowManager  # noqa: E402

HOW = ("Ctrl+Shift+Q", "SIGTERM")


def main():
    parser = argparse.ArgumentParser(description="Times the quit with the sync server stopped, from outside velk-app.")
    parser.add_argument("-n", "--runs", type=int, default=10)
    parser.add_argument("app")
    parser.add_argument("probe")
    parser.add_argument("pouchdb_server")
    arguments = parser.parse_args()
    times = {how: [] for how in HOW}
    failures = []
    with WindowManager(), Keyring(), PouchServer(arguments.pouchdb_server) as server:
        settings = sync_settings(arguments.probe, server)
        for _ in range(arguments.runs):
            for how in HOW:
                # A run whose checks fail still counts its time: a build before a change is measured too.
                try:
                    quit_with_server_stopped(arguments.app, settings, server, how,
                                             lambda how, took: times[how].append(took))
                except Failure as failure:
                    failures.append(str(failure).split("\n")[0])
    for how, taken in times.items():
        late = sum(1 for took in taken if took >= LIMIT_MS)
        print(f"{how} -> gone over {len(taken)} runs: least {min(taken):.0f} ms, median "
              f"{statistics.median(taken):.0f} ms, most {max(taken):.0f} ms; past {LIMIT_MS} ms: {late}")
    for failure in failures:
        print(f"failed check: {failure}")


if __name__ == "__main__":
    try:
        main()
    except Failure as failure:
        print(f"FAIL: {failure}")
        sys.exit(1)
