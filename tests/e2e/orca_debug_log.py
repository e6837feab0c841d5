#!/usr/bin/python3
# Starts Debian's orca for one scenario, with two differences from its own
# command: its debug log is written a line at a time, so that the scenario
# reads what it has said as soon as it says it (orca opens the log with the
# default buffering, and the last lines would wait in the buffer until
# several kilobytes more came); and an orca of another scenario, running at
# the same time on its own display and bus, neither stops this one from
# starting nor is killed by it (orca allows one a user, and --replace kills
# the others).
#
# Usage: orca_debug_log.py LOG ORCA-ARGUMENTS...
import builtins
import runpy
import sys

log = sys.argv[1]
opened = builtins.open


def line_by_line(file, mode="r", *args, **kwargs):
    if file == log and "w" in mode and not args and "buffering" not in kwargs:
        return opened(file, mode, 1, **kwargs)
    return opened(file, mode, *args, **kwargs)


builtins.open = line_by_line
sys.argv = ["orca"] + sys.argv[2:] + ["--debug-file", log]
main = runpy.run_path("/usr/bin/orca", run_name="orca_of_one_scenario")["main"]
# run_path hands back a copy of the command's globals: the ones its
# functions see are theirs.
main.__globals__["otherOrcas"] = lambda: []
sys.exit(main())
