#!/usr/bin/env bash
# A screen reader on the accessibility bus: it finds the window's parts by
# their names, hears each typed key as an insertion at its offset and the caret
# after it, hears a template as one insertion and reads the lines it put in,
# edits the document through the editable text, and hears each status panel
# only when its text changes. Offsets count characters, with one for each line break,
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
e2e_probe labels "Save path: $WORK/mission.map" "Not modified"
e2e_probe part frame "mission.map — JOV Mission Code Editor"

# Once round the window with Tab: one part has the focus at each step (a
# list with its current row), the one last announced.
e2e_probe one-focus "$MAIN" Tab Tab Tab Tab Tab Tab Tab Tab
# The completion list, opened and closed, gives the focus back to the text.
e2e_probe focus-heard "$MAIN" "text 'mission.map'" ctrl+space Down Escape

e2e_probe type "$MAIN" 'go '
e2e_probe labels "Line 1, column 4, 3 lines" "Modified"

# The template's lines go in below the caret's line, which keeps the caret,
# and reach the screen reader as one insertion.
"${E2E_PYTHON:-/usr/bin/python3}" "$E2E_DIR/atspi_probe.py" "$APP_PID" one-insert \
    "$WORK/listening" $'; header\n\tTEAM 1\n' &
probe=$!
for _ in $(seq 150); do [ -e "$WORK/listening" ] && break; sleep 0.1; done
e2e_insert_header_template
wait "$probe" || e2e_fail "the template was not announced as one insertion"
e2e_probe read $'go alpha\n; header\n\tTEAM 1\ncafé beta\n' \
    $'go alpha\n' $'; header\n' $'\tTEAM 1\n'

# Offsets once XY is in: c 28, é 31, " beta" 32 to 37, "header\n\t" 13 to 21.
e2e_probe edit $'XYgo alpha\n; TEAM 1\ncafé ñu\n' \
    insert:0:XY delete:32:37 insert:32:' ñu' delete:13:21

# Ten keys, seven of which move the caret (from the document's start): the
# status line says its new text once for each of those, and nothing for the
# others.
e2e_probe quiet-status "$MAIN" 7 End End End Home Home Right Right Left Down Up

# A free structure chosen in its box (Shift+Tab from the text, Down) reaches
# the screen reader as one insertion too, and the box keeps its name.
"${E2E_PYTHON:-/usr/bin/python3}" "$E2E_DIR/atspi_probe.py" "$APP_PID" one-insert \
    "$WORK/listening2" $'STRUCT 100\n' &
probe=$!
for _ in $(seq 150); do [ -e "$WORK/listening2" ] && break; sleep 0.1; done
e2e_key "$MAIN" shift+Tab Down
wait "$probe" || e2e_fail "the free structure was not announced as one insertion"
e2e_probe part "combo box" "Free structures"

e2e_save_on_close "$WORK/saved.map"
# The status line says what the save wrote, in words a screen reader reads.
e2e_probe labels "Copy saved as saved.map; Save still writes mission.map"
e2e_key "$MAIN" ctrl+F12
box=$(e2e_wait_window "Confirm termination")
e2e_key "$box" n
e2e_wait_exit

printf 'XYgo alpha\nSTRUCT 100\n; TEAM 1\ncaf\xe9 \xf1u\n' >"$WORK/expected.map"
e2e_expect_bytes "$WORK/saved.map" "$WORK/expected.map"
printf 'alpha\ncaf\xe9 beta\n' >"$WORK/original.map"
e2e_expect_bytes "$WORK/mission.map" "$WORK/original.map"
e2e_pass
