#!/usr/bin/env bash
# A keystroke at the end of the 20 MB mission with Orca itself listening:
# orca runs headless on an Xvfb display and an accessibility bus of this
# run's own (as tests/e2e/orca_hears_every_step.sh starts it), and jov_bench
# types into its window there through Qt's real bridge, turn about with the
# bridge off (none_us). The in-process listener's figure runs beside it.
# Usage: bench/orca_keystroke.sh path/to/build [repetitions]
#   (a build with -DJOV_BUILD_BENCH=ON)
set -euo pipefail
BUILD=$(realpath "${1:-build}")
REPS=${2:-3}
E2E_CAP=${E2E_CAP:-900}
source "$(dirname "$0")/../tests/e2e/lib.sh"
command -v orca >/dev/null || { echo "orca is not installed (scripts/deps.sh)" >&2; exit 1; }
e2e_setup "$BUILD/app/jovedit"
e2e_start_accessibility
e2e_start_orca
"$BUILD/bench/make_bench_files" "$WORK/files" >/dev/null
env -u QT_QPA_PLATFORM QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 JOV_BENCH_ORCA=1 \
    HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/home/.config" XDG_RUNTIME_DIR="$WORK/runtime" \
    "$BUILD/bench/jov_bench" "$WORK/files" --benchmark_filter='AccessibleKeystroke' \
    --benchmark_min_time=0.02 --benchmark_repetitions="$REPS" 2>&1 | grep -v QSpiApp
grep -ac "SPEECH OUTPUT" "$ORCA_LOG" | sed 's/^/orca spoke this many times: /'
e2e_pass
