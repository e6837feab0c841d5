#!/usr/bin/env bash
# Unsaved text survives kill -9 at random moments among Save As over the
# mission itself and undo across it: what comes back is what the window held
# (see recovery_after_kill.sh).
# Usage: recovery_after_kill_save_as_undo.sh path/to/jovedit
RECOVERY_STEPS="a b saveas undo c undo d saveas e undo f" RECOVERY_KILLS=${RECOVERY_KILLS:-6} \
    exec bash "$(dirname "$0")/recovery_after_kill.sh" "$@"
