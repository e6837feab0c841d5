"""Prints the table of bench/run.sh from the results it collected.

    python3 bench/report.py <results folder> <machine description>
"""
import json
import statistics
import sys
from pathlib import Path

UNIT_TO_MS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}


def hyperfine_medians(out, name):
    """Medians in ms of the command and of its baseline, in that order, over
    the runs of every round."""
    times = [[], []]
    for path in sorted(out.glob(f"{name}-*.json")):
        for i, result in enumerate(json.loads(path.read_text())["results"]):
            times[i] += result["times"]
    return [statistics.median(t) * 1e3 for t in times]


def bench_medians(path):
    medians = {}
    for b in json.loads(path.read_text())["benchmarks"]:
        if b.get("aggregate_name") == "median":
            medians[b["run_name"]] = b["real_time"] * UNIT_TO_MS[b["time_unit"]]
    return medians


def bench_counters(path):
    counters = {}
    for b in json.loads(path.read_text())["benchmarks"]:
        if b.get("aggregate_name") == "median":
            counters[b["run_name"]] = b
    return counters


def median_of_lines(path):
    return statistics.median(int(line) for line in path.read_text().split())


def probe_medians(path):
    runs = [dict(field.split("=") for field in line.split()) for line in
            path.read_text().splitlines() if line.strip()]
    return {key: statistics.median(float(run[key]) for run in runs) for key in runs[0]}


def typing_figures(path):
    """The typing probe's one line of figures, its mode left out."""
    fields = dict(field.split("=") for field in path.read_text().split())
    return {key: float(value) for key, value in fields.items() if key != "recovery"}


def typing_pause_s(out):
    return typing_figures(out / "typing-off.txt")["pause_ms"] / 1000


def shown(value, unit):
    if unit == "ms" and value < 1:
        return f"{value * 1000:.1f} us"
    return f"{value:.2f} {unit}"


def main():
    out, machine = Path(sys.argv[1]), sys.argv[2]
    bench = bench_medians(out / "bench.json")
    counters = bench_counters(out / "bench.json")
    rows = []

    def row(what, figure, baseline, unit, target, ratio=None):
        if ratio is None and baseline:
            ratio = figure / baseline
        met = ratio <= target if ratio is not None else figure <= target
        rows.append((what, shown(figure, unit), shown(baseline, unit) if baseline else "-",
                     f"{ratio:.2f}x" if ratio is not None else "-",
                     f"<= {target}{'x' if ratio is not None else ' ' + unit}",
                     "yes" if met else "NO"))

    editor, bare = hyperfine_medians(out, "open20")
    row("Open 20 MB to first paint (time)", editor, bare, "ms", 1.2)
    row("Open 20 MB to first paint (peak RSS)", median_of_lines(out / "peak-editor.txt") / 1024,
        median_of_lines(out / "peak-bare.txt") / 1024, "MB", 1.2)
    editor, bare = hyperfine_medians(out, "startup")
    row("Start-up, no document, to first paint", editor, bare, "ms", 1.3)
    editor, bare = hyperfine_medians(out, "startup_x")
    row("Start-up on Xvfb, portable copy", editor, bare, "ms", 1.3)
    editor, bare = hyperfine_medians(out, "startup_x_installed")
    row("Start-up on Xvfb, installed", editor, bare, "ms", 1.3)
    big, starter = hyperfine_medians(out, "biglib")
    row("Start-up, 10,000 entries + 1,000 structures", big, starter, "ms", 1.5)
    row("Save the 20 MB file unchanged", bench["BM_Save"],
        bench["BM_SaveBaseline_WriteBytes"], "ms", 2)
    row("Bracket test, 20 MB", bench["BM_BracketTest"],
        bench["BM_BracketTestBaseline_OnePass"], "ms", 2)
    row("Find a phrase on the last line, 20 MB", bench["BM_FindLastLine"],
        bench["BM_FindBaseline_CaseInsensitiveScan"], "ms", 3)
    for name, what in (("BM_InsertTemplate50", "Insert a 50-line template"),
                       ("BM_DuplicateLine", "Duplicate a line"),
                       ("BM_ReplaceOnce", "One Replace")):
        row(f"{what}, 400k vs 100 lines", bench[f"{name}/1"], bench[f"{name}/0"], "ms", 1.5)
    row("Keystroke with the list open, 10,000 entries",
        bench["BM_CompletionKeystroke/manual_time"], None, "ms", 10)
    row("Fast view: list 10,000 files + load 1 MB", bench["BM_FastViewListingAndLoad"],
        bench["BM_FastViewBaseline_ReadFile"], "ms", 3)
    row("Fast view: load 1 MB (the click)", bench["BM_FastViewLoadOnly"],
        bench["BM_FastViewBaseline_ReadFile"], "ms", 3)
    on = bench["BM_RecoveryKeystroke20MB/manual_time"]
    off = counters["BM_RecoveryKeystroke20MB/manual_time"]["off_us"] / 1000
    row("Keystroke, 20 MB, recovery journal on vs off", on, off, "ms", 1.1)
    row("Keystroke, 20 MB, time the journal adds", max(on - off, 0.0), None, "ms", 0.1)
    row("Longest stall while a 20 MB snapshot is taken and written",
        bench["BM_RecoverySnapshotStall20MB/manual_time"], None, "ms", round(off + 5, 2))

    probe = probe_medians(out / "probe200.txt")
    size = probe["file_mb"]
    rows.append(("-- the 200 MB file --", "", "", "", "", ""))
    row("200 MB: load into the editor", probe["load_ms"], None, "ms", float("inf"))
    row("200 MB: end of load to first paint", probe["first_paint_ms"], None, "ms",
        probe["load_ms"])
    row("200 MB: longest stall in the next second", probe["longest_stall_ms"], None, "ms",
        probe["load_ms"])
    row("200 MB: memory once up (RSS / file size)", probe["rss_mb"], size, "MB", 3)
    row("200 MB: peak memory during the load", probe["peak_mb"], size, "MB", 3)
    row("200 MB: keystroke + paint, middle", bench["BM_Keystroke200MB/0/manual_time"], None,
        "ms", 10)
    row("200 MB: keystroke + paint, end", bench["BM_Keystroke200MB/1/manual_time"], None,
        "ms", 10)
    row("200 MB: insertLine, middle", bench["BM_InsertLine200MB/0"], None, "ms", 10)
    row("200 MB: insertLine, end", bench["BM_InsertLine200MB/1"], None, "ms", 10)
    kept, plain = bench["BM_SaveVersion200MB/1"], bench["BM_SaveVersion200MB/0"]
    row("200 MB: save keeping the version by a link vs not", kept, plain, "ms", 1.05)
    row("200 MB: save, time keeping the version adds", max(kept - plain, 0.0), None, "ms", 5)
    row("200 MB: the keeping's own steps (folder, link)", bench["BM_SaveVersionPart_Link200MB"],
        None, "ms", 5)

    rows.append(("-- typing into the 200 MB file, a key every "
                 f"{typing_pause_s(out)} s --", "", "", "", "", ""))
    for mode, what in (("off", "journal off"), ("unwritable", "state folder unwritable"),
                       ("on", "journal on")):
        typing = typing_figures(out / f"typing-{mode}.txt")
        row(f"Typing, {what}: longest busy, first key", typing["first_busy_ms"], None, "ms", 50)
        row(f"Typing, {what}: longest busy, later keys", typing["max_busy_ms"], None, "ms", 16)
        row(f"Typing, {what}: written once (a copy of the text)", typing["largest_written_kb"],
            None, "KB", float("inf"))
        row(f"Typing, {what}: written per other key", typing["written_kb_per_other_key"], None,
            "KB", 4)
        row(f"Typing, {what}: Ctrl+End after a key at the top", typing["jump_after_edit_ms"],
            None, "ms", 50)

    rows.append(("-- what bounds Fast view --", "", "", "", "", ""))
    read = bench["BM_FastViewBaseline_ReadFile"]
    for name, floor, what in (
            ("BM_FastViewListingOnly", "BM_FastViewFloor_Readdir",
             "Listing the folder vs one readdir pass"),
            ("BM_FastViewLoadOnly", "BM_FastViewFloor_BareAppend",
             "Loading 1 MB vs a bare component's load")):
        rows.append((what, shown(bench[name], "ms"), shown(bench[floor], "ms"),
                     f"{bench[name] / bench[floor]:.2f}x", "", ""))
        rows.append((f"  the floor itself vs reading the file", shown(bench[floor], "ms"),
                     shown(read, "ms"), f"{bench[floor] / read:.2f}x", "", ""))

    header = ("What", "Figure", "Baseline", "Ratio", "Target", "Met")
    widths = [max(len(r[i]) for r in rows + [header]) for i in range(len(header))]
    print(f"Medians on {machine}; whole-process runs offscreen unless on Xvfb.")
    for r in [header, tuple("-" * w for w in widths)] + rows:
        print("  ".join(cell.ljust(w) for cell, w in zip(r, widths)).rstrip())


if __name__ == "__main__":
    main()
