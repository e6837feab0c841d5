#!/usr/bin/env bash
# The Windows program under Wine, as a user meets it: a document from the
# command line, typing with no click first, the Header template from the
# editor's context menu, then File > Save as... to a new file (the program asks
# whether to create it). The copy holds the document's bytes with CR LF
# breaks, and the settings file beside the program keeps the window's place.
# Usage: template_save_as.sh path/to/jovedit.exe
source "$(dirname "$0")/lib.sh"
e2e_setup_windows "${1:-}"

printf 'alpha\r\nbeta\r\n' >"$WORK/mission.map"
cp "$WORK/mission.map" "$WORK/original.map"
printf '[Form]\r\nTop=40\r\nLeft=60\r\nWidth=880\r\nHeight=629\r\n\r\n[Path]\r\nJOV=%s\r\n' \
    "$(e2e_windows_path "$WORK")" >"$APP_DIR/jovedit.INI"

e2e_start_app mission.map
e2e_type "$MAIN" 'go '
e2e_insert_header_template

e2e_save_as_new_file "$(e2e_windows_path "$WORK")\\copy.map"
e2e_wait_file "$WORK/copy.map"

e2e_key "$MAIN" ctrl+F12
box=$(e2e_wait_window "Confirm termination")
e2e_key "$box" n
e2e_wait_exit

printf 'go alpha\r\n; header\r\n\tTEAM 1\r\nbeta\r\n' >"$WORK/expected.map"
e2e_expect_bytes "$WORK/copy.map" "$WORK/expected.map"
e2e_expect_bytes "$WORK/mission.map" "$WORK/original.map"
e2e_expect_form "$APP_DIR/jovedit.INI" 40 60 880 629
e2e_pass
