#!/usr/bin/env bash
# A document whose name looks like an option ("-reverse") is still the
# document: one edit, File > Save as... to a new file (the program asks
# whether to create it) and the copy holds the file's text with its CR LF
# breaks. The window comes up where the settings file puts it.
# Usage: dash_named_document_save_as.sh path/to/jovedit
source "$(dirname "$0")/lib.sh"
e2e_setup "${1:-}"

printf 'first\r\nsecond\r\n' >"$WORK/-reverse"
cp "$WORK/-reverse" "$WORK/original"
printf '[Form]\r\nTop=40\r\nLeft=60\r\nWidth=880\r\nHeight=629\r\n\r\n[Path]\r\nJOV=%s\r\n' \
    "$WORK" >"$APP_DIR/jovedit.INI"

e2e_start_app -reverse
e2e_expect_geometry 60 40 880 629

e2e_type "$MAIN" 'Z'

# No such file: the program asks whether to create it.
e2e_save_as_new_file "$WORK/copy.map"

# Saving under another name leaves the document modified.
e2e_key "$MAIN" ctrl+F12
box=$(e2e_wait_window "Confirm termination")
e2e_key "$box" n
e2e_wait_exit

printf 'Zfirst\r\nsecond\r\n' >"$WORK/expected.map"
e2e_expect_bytes "$WORK/copy.map" "$WORK/expected.map"
e2e_expect_bytes "$WORK/-reverse" "$WORK/original"
e2e_expect_form "$APP_DIR/jovedit.INI" 40 60 880 629
e2e_pass
