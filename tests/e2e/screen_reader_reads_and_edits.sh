#!/usr/bin/env bash
# A screen reader on the accessibility bus: it finds the window's parts by
# their names, hears each typed key as an insertion at its offset and the caret
# after it, reads the lines a template put in, and edits the document through
# the editable text. Offsets count characters, with one for each line break,
# and the document holds a character that takes two bytes in the editor, so
# an offset counted in bytes shows. The edits reach the file saved on close.
# Usage: screen_reader_reads_and_edits.sh path/to/jovedit
source "$(dirname "$0")/lib.sh"
e2e_setup "${1:-}"

e2e_need_probe

e2e_start_accessibility

# Windows-1252, the default code page: E9 is é.
printf 'alpha\ncaf\xe9 beta\n' >"$WORK/mission.map"
e2e_start_app mission.map

e2e_probe names
e2e_probe labels "Save path: none" "Not modified"

e2e_probe type "$MAIN" 'go '
e2e_probe labels "Line 1, column 4, 3 lines" "Modified"

# The template's lines go in below the caret's line, which keeps the caret.
e2e_insert_header_template
e2e_probe read $'go alpha\n; header\n\tTEAM 1\ncafé beta\n' \
    $'go alpha\n' $'; header\n' $'\tTEAM 1\n'

# Offsets once XY is in: c 28, é 31, " beta" 32 to 37, "header\n\t" 13 to 21.
e2e_probe edit $'XYgo alpha\n; TEAM 1\ncafé ñu\n' \
    insert:0:XY delete:32:37 insert:32:' ñu' delete:13:21

e2e_save_on_close "$WORK/saved.map"
e2e_key "$MAIN" ctrl+F12
box=$(e2e_wait_window "Confirm termination")
e2e_key "$box" n
e2e_wait_exit

printf 'XYgo alpha\n; TEAM 1\ncaf\xe9 \xf1u\n' >"$WORK/expected.map"
e2e_expect_bytes "$WORK/saved.map" "$WORK/expected.map"
printf 'alpha\ncaf\xe9 beta\n' >"$WORK/original.map"
e2e_expect_bytes "$WORK/mission.map" "$WORK/original.map"
e2e_pass
