#!/usr/bin/env bash
# The checks as you type at the real window, as a screen reader meets them: a
# call typed with too few arguments is listed under "Problems", F8 puts the
# caret on it and the status line says its message, and the file on disk is
# left as it was.
# Usage: checks_as_you_type.sh path/to/jovedit
source "$(dirname "$0")/lib.sh"
e2e_setup "${1:-}"

e2e_need_probe

# A library whose completion list knows one function, and the list shown.
printf '%s\n' 'id_0' 'Say(_@\COLOR{clNavy}Say\COLOR{clGray}(speaker, text, seconds)' '0_id' \
    '_nontemplates_' '0' >"$APP_DIR/Allperemen.txt"
printf '[Editor]\nShowProblems=1\n' >"$APP_DIR/jovedit.INI"
e2e_start_accessibility

printf 'x = 1;\n' >"$WORK/mission.map"
e2e_start_app mission.map
e2e_probe rows "Problems (0)"

e2e_type "$MAIN" 'Say(1, 2) '
e2e_probe rows "Problems (1)" "Line 1, column 1: Say takes 3 arguments (speaker, text, seconds); 2 given"

e2e_key "$MAIN" ctrl+End
e2e_probe caret 17
e2e_key "$MAIN" F8
e2e_probe caret 0
e2e_probe labels "Line 1, column 1: Say takes 3 arguments (speaker, text, seconds); 2 given"

e2e_key "$MAIN" ctrl+F12
box=$(e2e_wait_window "Confirm termination")
e2e_key "$box" n
e2e_wait_exit
printf 'x = 1;\n' >"$WORK/expected.map"
e2e_expect_bytes "$WORK/mission.map" "$WORK/expected.map"
e2e_pass
