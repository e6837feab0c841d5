#!/usr/bin/env bash
# Finding one's way at the real window: Ctrl+G to a line and a key typed there
# (the saved bytes show where), then, after a restart, the file chosen from
# File > Recent files, edited and saved with Ctrl+S.
# Usage: go_to_line_and_recent_files.sh path/to/jovedit
source "$(dirname "$0")/lib.sh"
e2e_setup "${1:-}"

printf 'a\nb\nc\nd\n' >"$WORK/mission.map"
e2e_start_app mission.map
e2e_key "$MAIN" ctrl+g
box=$(e2e_wait_window "Go to line")
e2e_type "$box" 3
e2e_key "$box" Return
e2e_wait_gone "$box"
e2e_type "$MAIN" X
e2e_save_on_close "$WORK/saved.map"
e2e_key "$MAIN" ctrl+F12
box=$(e2e_wait_window "Confirm termination")
e2e_key "$box" n
e2e_wait_exit
printf 'a\nb\nXc\nd\n' >"$WORK/expected.map"
e2e_expect_bytes "$WORK/saved.map" "$WORK/expected.map"

# Started again with no file: the newest of the recent files is the copy.
e2e_start_app
e2e_key "$MAIN" alt+f
menu=$(e2e_wait_popup "the File menu")
e2e_menu_key Down Down Down Down Right
e2e_wait_popup "the Recent files menu" "$menu" >/dev/null
# The keys wait in the queue behind the choice, which loads the file.
e2e_menu_key Return
e2e_key "$MAIN" ctrl+Home Y ctrl+s
printf 'Ya\nb\nXc\nd\n' >"$WORK/expected2.map"
for _ in $(seq 100); do cmp -s "$WORK/saved.map" "$WORK/expected2.map" && break; sleep 0.1; done
e2e_expect_bytes "$WORK/saved.map" "$WORK/expected2.map"
e2e_key "$MAIN" ctrl+F12
e2e_wait_exit
printf 'a\nb\nc\nd\n' >"$WORK/original.map"
e2e_expect_bytes "$WORK/mission.map" "$WORK/original.map"
e2e_pass
