#!/usr/bin/env bash
# The two ways an author lost a finished mission without any crash, replayed
# at the real window, and the mission brought back byte for byte through
# File > Earlier versions…: New and then Save over the mission the window
# has open, and Save as a copy and then Save, which writes the original.
# Usage: a_mission_written_over_comes_back.sh path/to/jovedit
source "$(dirname "$0")/lib.sh"
e2e_setup "${1:-}"

mkdir -p "$WORK/missions"
for ((i = 1; i <= 300; i++)); do printf 'Ship("Tarpon%d", 100, %d);\r\n' "$i" "$i"; done \
    >"$WORK/missions/M03_BELT.MAP"
cp "$WORK/missions/M03_BELT.MAP" "$WORK/original.map"
printf '[Path]\nJOV=%s\n' "$WORK/missions" >"$APP_DIR/jovedit.INI"

# Earlier versions… from the editor: the dialog opens on the document's own
# file with its newest version current; Tab goes past the file, Other file…,
# the list and the preview to Restore.
restore_newest()
{
    local dialog
    e2e_key "$MAIN" alt+f
    e2e_wait_popup "the File menu" >/dev/null
    e2e_menu_key Down Down Down Return  # from New: Save, Save as..., Earlier versions…
    dialog=$(e2e_wait_window "Earlier versions")
    e2e_key "$dialog" Tab Tab Tab Tab space
    e2e_wait_gone "$dialog"
}

# 1. The mission named on the command line, New, a line typed, Save: Save
# writes the file the window has, and the mission is written over.
e2e_start_app missions/M03_BELT.MAP
e2e_key "$MAIN" ctrl+n
e2e_type "$MAIN" '// new mission'
e2e_key "$MAIN" ctrl+s
printf '// new mission' >"$WORK/overwritten.map"
e2e_wait_bytes "$WORK/missions/M03_BELT.MAP" "$WORK/overwritten.map"

restore_newest
e2e_key "$MAIN" ctrl+s
e2e_wait_bytes "$WORK/missions/M03_BELT.MAP" "$WORK/original.map"
e2e_key "$MAIN" ctrl+F12
e2e_wait_exit

# 2. A copy saved as another file, more typed, Save: Save still writes the
# original, as the design has it; its version before that save comes back.
printf 'a original\n' >"$WORK/missions/a.map"
e2e_start_app missions/a.map
e2e_type "$MAIN" 'ONE '
e2e_save_as_new_file "$WORK/missions/b.map"
e2e_type "$MAIN" 'TWO '
e2e_key "$MAIN" ctrl+s
printf 'ONE TWO a original\n' >"$WORK/expected-a.map"
e2e_wait_bytes "$WORK/missions/a.map" "$WORK/expected-a.map"
printf 'ONE a original\n' >"$WORK/expected-b.map"
e2e_expect_bytes "$WORK/missions/b.map" "$WORK/expected-b.map"

restore_newest
e2e_key "$MAIN" ctrl+s
printf 'a original\n' >"$WORK/expected-a.map"
e2e_wait_bytes "$WORK/missions/a.map" "$WORK/expected-a.map"
e2e_key "$MAIN" ctrl+F12
e2e_wait_exit
e2e_pass
