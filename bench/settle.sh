#!/usr/bin/env bash
# What a load and typing cost at the real window on an X display (Xvfb),
# beside the bare component (one QScintilla with a stock lexer) in the same
# run: the process's CPU from its start until the load and everything it set
# going (the checks, the fold levels, the outline) are done, the longest the
# window's thread was busy meanwhile, Ctrl+End after it, the memory once up,
# and the CPU per key for keys typed at the end 300 ms apart, scans included.
# Runs take turns, so that a change in the machine's load falls on all.
#
#   bash bench/settle.sh   (RUNS=3 BUILD=build-bench; HUGE=1 adds the 1 GB
#                           mission; BEFORE=another/build-bench puts that
#                           build's editor beside this one's)
set -euo pipefail
source "$(dirname "$0")/probe_setup.sh"
RUNS=${RUNS:-3}
if [ -n "${HUGE:-}" ]; then probe_setup settle --huge; else probe_setup settle; fi
FILES_LIST="mission20.map mission200.map"
[ -n "${HUGE:-}" ] && FILES_LIST="$FILES_LIST mission1000.map"

# run WHO PROBE KIND FILE RUN ACTION... : every line of one run, labelled
run() {
    local who=$1 probe=$2 kind=$3 file=$4 round=$5
    shift 5
    # Settings and recovery state of its own: a run never finds the copy of
    # the document an earlier run typed into.
    local home="$WORK/home-$who-$round-$file"
    mkdir -p "$home"
    XDG_CONFIG_HOME=$home/config XDG_STATE_HOME=$home/state \
        timeout 1200 "$probe" "$kind" "$FILES" "$FILES/$file" "$@" 2>/dev/null |
        sed "s/^/who=$who file=$file run=$round /"
}

{
    for round in $(seq "$RUNS"); do
        for file in $FILES_LIST; do
            echo "== $file, run $round" >&2
            run bare "$BUILD/bench/jump_probe" bare "$file" "$round" ctrl-end keys-apart
            if [ -n "${BEFORE:-}" ]; then
                run before "$BEFORE/bench/jump_probe" editor "$file" "$round" ctrl-end keys-apart
            fi
            run editor "$BUILD/bench/jump_probe" editor "$file" "$round" ctrl-end keys-apart
        done
    done
} >"$WORK/figures.txt"
cp "$WORK/figures.txt" "${SETTLE_OUT:-/dev/null}" 2>/dev/null || true

python3 - "$WORK/figures.txt" <<'PY'
import statistics, sys
rows = {}
for line in open(sys.argv[1]):
    fields = dict(f.split("=", 1) for f in line.split())
    key = (fields.pop("who"), fields.pop("file"), fields.pop("action"))
    fields.pop("run")
    for name, value in fields.items():
        try:
            rows.setdefault(key + (name,), []).append(float(value))
        except ValueError:
            pass
def cell(who, file, action, name, unit):
    values = rows.get((who, file, action, name))
    if not values:
        return "", float("nan")
    m = statistics.median(values)
    return f"{m:.1f} {unit} ({min(values):.1f}–{max(values):.1f})", m
whos = [w for w in ("before", "editor", "bare") if any(k[0] == w for k in rows)]
print("| What | " + " | ".join(whos) + " | Ratio to bare |")
print("| --- |" + " ---: |" * (len(whos) + 1))
for file in sorted({k[1] for k in rows}, key=lambda f: int("".join(c for c in f if c.isdigit()))):
    size = file.replace("mission", "").replace(".map", "") + " MB"
    for what, action, name, unit in (
        ("open until settled, process CPU", "open", "settled_cpu_ms", "ms"),
        ("open to first paint", "open", "open_ms", "ms"),
        ("longest busy after the first paint", "open", "check_busy_ms", "ms"),
        ("Ctrl+End after the load, busy", "ctrl-end", "busy_ms", "ms"),
        ("CPU of the first key at the end (the recovery copy set going)", "keys-apart", "first_key_cpu_ms", "ms"),
        ("CPU per key at the end after it, keys 300 ms apart", "keys-apart", "process_cpu_ms", "ms"),
        ("memory once settled", "open", "rss_mb", "MB"),
        ("peak memory", "open", "peak_mb", "MB"),
    ):
        cells = [cell(w, file, action, name, unit) for w in whos]
        bare = cell("bare", file, action, name, unit)[1]
        ratios = [f"{c[1] / bare:.2f}×" for w, c in zip(whos, cells) if w != "bare" and bare == bare and bare > 0]
        print(f"| {size}: {what} | " + " | ".join(c[0] for c in cells) + " | " + " / ".join(ratios) + " |")
PY
