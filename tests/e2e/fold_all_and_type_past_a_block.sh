#!/usr/bin/env bash
# Folding at the real window: Ctrl+K Ctrl+0 folds the block, so that Down
# passes over its lines; Ctrl+K Ctrl+J unfolds it; Ctrl+Shift+[ folds the
# block the caret is in and puts the caret on its first line. The saved bytes
# show where each key landed, and that no fold changed a byte.
# Usage: fold_all_and_type_past_a_block.sh path/to/jovedit
source "$(dirname "$0")/lib.sh"
e2e_setup "${1:-}"

printf 'A {\n  x\n}\nB\n' >"$WORK/mission.map"
e2e_start_app mission.map
# The fold levels follow a load after a pause in typing of 150 ms.
sleep 1
e2e_key "$MAIN" ctrl+Home ctrl+k ctrl+0 Down
e2e_type "$MAIN" Y
e2e_key "$MAIN" ctrl+k ctrl+j Up
e2e_type "$MAIN" Z
e2e_key "$MAIN" Up ctrl+shift+bracketleft
e2e_type "$MAIN" Q
e2e_save_on_close "$WORK/saved.map"
e2e_key "$MAIN" ctrl+F12
box=$(e2e_wait_window "Confirm termination")
e2e_key "$box" n
e2e_wait_exit
printf 'A {Q\n  x\n}Z\nYB\n' >"$WORK/expected.map"
e2e_expect_bytes "$WORK/saved.map" "$WORK/expected.map"
e2e_pass
