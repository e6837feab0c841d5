#!/usr/bin/env bash
# Find in files at the real window: Ctrl+Shift+F, a word typed, the folder of
# three missions typed, Return; a screen reader on the accessibility bus reads
# the results row by row, each row's plain text (the match's mark is paint
# only); the results take the keyboard on the first match, Down Down goes to
# the second mission's match, Return loads it with the caret there: a key
# typed and Ctrl+S show where on the disk.
# Usage: find_in_files_and_go_to_a_match.sh path/to/jovedit
source "$(dirname "$0")/lib.sh"
e2e_setup "${1:-}"
e2e_need_probe
e2e_start_accessibility

mkdir -p "$WORK/missions"
printf 'wave a\r\n' >"$WORK/missions/M01.MAP"
printf 'one\r\ntwo wave\r\nthree\r\n' >"$WORK/missions/M02.MAP"
printf 'x\r\nwave c\r\n' >"$WORK/missions/M03.MAP"
e2e_start_app
e2e_key "$MAIN" ctrl+shift+f
e2e_type "$MAIN" 'wave'
e2e_key "$MAIN" Tab ctrl+a
e2e_type "$MAIN" "$WORK/missions"
e2e_key "$MAIN" Return
e2e_probe rows "Find in files results: 3 matches in 3 files" \
    "M01.MAP (1)" "Line 1: wave a" \
    "M02.MAP (1)" "Line 2: two wave" \
    "M03.MAP (1)" "Line 2: wave c"
e2e_key "$MAIN" Down Down Return
e2e_type "$MAIN" 'Z'
e2e_key "$MAIN" ctrl+s
printf 'one\r\ntwo Zwave\r\nthree\r\n' >"$WORK/expected.map"
e2e_wait_bytes "$WORK/missions/M02.MAP" "$WORK/expected.map"
cmp -s "$WORK/missions/M01.MAP" <(printf 'wave a\r\n') || e2e_fail "M01.MAP changed"
e2e_key "$MAIN" ctrl+F12
e2e_wait_exit
e2e_pass
