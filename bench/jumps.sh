#!/usr/bin/env bash
# What a person meets right after opening a large file, at the real window on
# an X display (Xvfb): the first jump, click or drag, and the CPU a keystroke
# costs, each beside the bare component (a main window holding one QScintilla
# with a stock lexer) in the same run. Every figure is the median of RUNS
# fresh processes, so that each one is the first action after a load.
#
#   bash bench/jumps.sh            (RUNS=3 BUILD=build-bench; HUGE=1 adds the
#                                   1 GB file, which needs 1 GB of disk and
#                                   about 3 GB of memory)
set -euo pipefail
source "$(dirname "$0")/probe_setup.sh"
RUNS=${RUNS:-3}
HUGE=${HUGE:-0}
if [ "$HUGE" = 1 ]; then
    probe_setup jumps --huge
else
    probe_setup jumps
fi

# probe KIND FILE ACTION... : RUNS runs, every line of each kept
# (kind "unchecked": the editor with its checks as you type switched off)
probe() {
    local kind=$1 file=$2 run=$1 checks=on
    shift 2
    [ "$kind" = unchecked ] && run=editor checks=off
    for _ in $(seq "$RUNS"); do
        JOV_PROBE_CHECKS=$checks JOV_PROBE_WATCH_MS=600 \
            timeout 600 "$BUILD/bench/jump_probe" "$run" "$FILES" "$FILES/$file" "$@" 2>/dev/null |
            sed "s/^/kind=$kind file=$file /"
    done
}

echo "== jumps, clicks and keys" >&2
{
    for kind in editor bare; do
        probe $kind mission20.map ctrl-end keys
        probe $kind small100.map keys-empty
        probe $kind longline.map keys-few
        probe $kind shortlines.map keys
    done
    for action in ctrl-end ctrl-home click-low drag-thumb page-down goto-last; do
        probe editor mission200.map $action
    done
    [ "$HUGE" = 1 ] && probe editor mission1000.map ctrl-end
    # The checks as you type: on against off.
    probe unchecked mission20.map ctrl-end keys
    probe editor mission20.map key-checked
    probe editor mission200.map key-checked
    probe unchecked mission200.map ctrl-home
} >"$WORK/figures.txt"

python3 - "$WORK/figures.txt" <<'PY'
import statistics, sys
rows = {}
for line in open(sys.argv[1]):
    fields = dict(f.split("=", 1) for f in line.split())
    key = (fields.pop("kind"), fields.pop("file"), fields.pop("action"))
    for name, value in fields.items():
        rows.setdefault(key + (name,), []).append(float(value))
def get(kind, file, action, name):
    values = rows.get((kind, file, action, name))
    return statistics.median(values) if values else float("nan")
def line(what, editor, bare=None, unit="ms"):
    ratio = f"{editor / bare:.2f}x" if bare else ""
    base = f"{bare:.2f} {unit}" if bare else ""
    print(f"| {what} | {editor:.2f} {unit} | {base} | {ratio} |")
print("| What | Editor | Bare component | Ratio |")
print("| --- | ---: | ---: | ---: |")
for file, name in (("mission20.map", "20 MB"), ("mission200.map", "200 MB"),
                   ("mission1000.map", "1 GB")):
    if (("editor", file, "open", "open_ms")) not in rows:
        continue
    bare = get("bare", file, "open", "open_ms") if file == "mission20.map" else None
    line(f"{name}: open to first paint", get("editor", file, "open", "open_ms"), bare)
    line(f"{name}: memory once up", get("editor", file, "open", "rss_mb"), None, "MB")
    bare = get("bare", file, "ctrl-end", "busy_ms") if file == "mission20.map" else None
    line(f"{name}: Ctrl+End right after the load, longest busy",
         get("editor", file, "ctrl-end", "busy_ms"), bare)
for action, what in (("ctrl-home", "Ctrl+Home after it"), ("click-low", "a click low on the scroll bar"),
                     ("drag-thumb", "the scroll bar's thumb dragged to the bottom"),
                     ("page-down", "Page Down held (worst of 30)"),
                     ("goto-last", "the caret put on the last line, as a Find hit")):
    file = "mission200.map"
    if ("editor", file, action, "busy_ms") in rows:
        line(f"200 MB: {what} right after the load, longest busy",
             get("editor", file, action, "busy_ms"))
line("CPU per key, empty document", get("editor", "small100.map", "keys-empty", "process_cpu_ms"),
     get("bare", "small100.map", "keys-empty", "process_cpu_ms"))
line("CPU per key, end of 20 MB", get("editor", "mission20.map", "keys", "process_cpu_ms"),
     get("bare", "mission20.map", "keys", "process_cpu_ms"))
line("One 10 MB line: open to first paint", get("editor", "longline.map", "open", "open_ms"),
     get("bare", "longline.map", "open", "open_ms"))
line("The same bytes in short lines: open to first paint",
     get("editor", "shortlines.map", "open", "open_ms"),
     get("bare", "shortlines.map", "open", "open_ms"))
line("One 10 MB line: CPU per key", get("editor", "longline.map", "keys-few", "process_cpu_ms"),
     get("bare", "longline.map", "keys-few", "process_cpu_ms"))
print()
print("| Checks as you type | On | Off | |")
print("| --- | ---: | ---: | ---: |")
line("CPU per key, end of 20 MB", get("editor", "mission20.map", "keys", "process_cpu_ms"),
     get("unchecked", "mission20.map", "keys", "process_cpu_ms"))
for file, name in (("mission20.map", "20 MB"), ("mission200.map", "200 MB")):
    line(f"{name}: the whole checked, from the load's first paint",
         get("editor", file, "open", "checked_ms") - get("editor", file, "open", "open_ms"))
    line(f"{name}: checked up to a key typed at the end",
         get("editor", file, "key-checked", "settle_ms"))
line("200 MB: longest busy after the first paint, checking or not",
     get("editor", "mission200.map", "open", "check_busy_ms"),
     get("unchecked", "mission200.map", "open", "check_busy_ms"))
line("200 MB: longest busy while checked up to a key",
     get("editor", "mission200.map", "key-checked", "busy_ms"))
line("200 MB: memory once up", get("editor", "mission200.map", "open", "rss_mb"),
     get("unchecked", "mission200.map", "open", "rss_mb"), "MB")
PY
