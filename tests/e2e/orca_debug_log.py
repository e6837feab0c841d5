#!/usr/bin/python3
# Starts Debian's orca with its debug log written a line at a time, so that
# a scenario reads what it has said as soon as it says it: orca opens the log
# with the default buffering, and the last lines would otherwise wait in the
# buffer until several kilobytes more come.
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
runpy.run_path("/usr/bin/orca", run_name="__main__")
