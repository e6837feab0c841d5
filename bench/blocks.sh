#!/usr/bin/env bash
# Folding and the outline of blocks, on against off, at the real window on an
# X display (Xvfb): the CPU a keystroke costs at the end of 20 MB, how long
# the window's thread is kept busy while the fold levels and the outline
# catch up with a 200 MB load, the memory once up, and folding every block.
# With the checks as you type off in both, "on" carries the whole scan; with
# them on (the default), the scan is shared and "on" adds the fold levels and
# the outline. Every figure is the median of RUNS fresh processes.
#
#   bash bench/blocks.sh            (RUNS=3 BUILD=build-bench)
set -euo pipefail
source "$(dirname "$0")/probe_setup.sh"
RUNS=${RUNS:-3}
probe_setup blocks

# probe CHECKS BLOCKS FILE ACTION... : RUNS runs, every line of each kept
probe() {
    local checks=$1 blocks=$2 file=$3
    shift 3
    for _ in $(seq "$RUNS"); do
        JOV_PROBE_CHECKS=$checks JOV_PROBE_BLOCKS=$blocks JOV_PROBE_WATCH_MS=1500 \
            timeout 600 "$BUILD/bench/jump_probe" editor "$FILES" "$FILES/$file" "$@" 2>/dev/null |
            sed "s/^/checks=$checks blocks=$blocks file=$file /"
    done
}

echo "== on and off" >&2
{
    for checks in off on; do
        for blocks in on off; do
            probe $checks $blocks mission20.map ctrl-end keys keys-settled
            probe $checks $blocks mission200.map ctrl-end
        done
    done
    probe off on mission200.map fold-all unfold-all
} >"$WORK/figures.txt"

python3 - "$WORK/figures.txt" <<'PY'
import statistics, sys
rows = {}
for line in open(sys.argv[1]):
    fields = dict(f.split("=", 1) for f in line.split())
    key = (fields.pop("checks"), fields.pop("blocks"), fields.pop("file"), fields.pop("action"))
    for name, value in fields.items():
        rows.setdefault(key + (name,), []).append(float(value))
def get(checks, blocks, file, action, name):
    values = rows.get((checks, blocks, file, action, name))
    return statistics.median(values) if values else float("nan")
for checks in ("off", "on"):
    def line(what, file, action, name, unit="ms"):
        on, off = get(checks, "on", file, action, name), get(checks, "off", file, action, name)
        print(f"| {what} | {on:.2f} {unit} | {off:.2f} {unit} | {on - off:+.2f} {unit} |")
    print(f"| Folding and the outline, checks {checks} | On | Off | Difference |")
    print("| --- | ---: | ---: | ---: |")
    line("CPU per key, end of 20 MB", "mission20.map", "keys", "process_cpu_ms")
    line("CPU per key with all it sets going, end of 20 MB", "mission20.map", "keys-settled", "process_cpu_ms")
    line("20 MB: caught up after the first paint", "mission20.map", "open", "checked_ms")
    line("200 MB: caught up after the first paint", "mission200.map", "open", "checked_ms")
    line("200 MB: longest busy meanwhile", "mission200.map", "open", "check_busy_ms")
    line("200 MB: memory once up", "mission200.map", "open", "rss_mb", "MB")
    print()
for action in ("fold-all", "unfold-all"):
    print(f"| 200 MB: {action}, longest busy | {get('off', 'on', 'mission200.map', action, 'busy_ms'):.1f} ms |")
PY
