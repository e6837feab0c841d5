#!/usr/bin/env bash
# First run (no settings file) with a document from the command line: typing
# goes straight into the editor, the Header template comes from the context
# menu, Save writes the document's own file, and closing the modified document
# saves it over an existing file
# through the save dialog. Yes keeps the window open and the document
# modified, so the next close asks again; No ends the program.
# Usage: edit_template_save_on_close.sh path/to/jovedit
source "$(dirname "$0")/lib.sh"
e2e_setup "${1:-}"

printf 'alpha\nbeta\n' >"$WORK/mission.map"
# The file saved over has other bytes and other breaks: what ends up in it
# comes from the document alone.
printf 'old text\r\nof another map\r\n' >"$WORK/target.map"

e2e_start_app mission.map
e2e_expect_geometry 100 100 600 600

# No click first: the editor must have the keyboard focus from the start.
e2e_type "$MAIN" 'go '

e2e_insert_header_template

# The document given on the command line is the window's file: Save writes it.
e2e_key "$MAIN" ctrl+s
printf 'go alpha\n; header\n\tTEAM 1\nbeta\n' >"$WORK/saved.map"
e2e_wait_bytes "$WORK/mission.map" "$WORK/saved.map"

# The file is there: the save dialog asks whether to replace it.
e2e_type "$MAIN" 'go '
e2e_save_on_close "$WORK/target.map"
# Settings are written on every close request, also one that keeps the window.
e2e_wait_file "$APP_DIR/jovedit.INI"
e2e_expect_form "$APP_DIR/jovedit.INI" 100 100 600 600

e2e_key "$MAIN" ctrl+F12
box2=$(e2e_wait_window "Confirm termination")
e2e_key "$box2" n
e2e_wait_exit

# Only the first close, answered Yes, can have written the copy.
printf 'go go alpha\n; header\n\tTEAM 1\nbeta\n' >"$WORK/expected.map"
e2e_expect_bytes "$WORK/target.map" "$WORK/expected.map"
e2e_expect_bytes "$WORK/mission.map" "$WORK/saved.map"
e2e_expect_form "$APP_DIR/jovedit.INI" 100 100 600 600
e2e_pass
