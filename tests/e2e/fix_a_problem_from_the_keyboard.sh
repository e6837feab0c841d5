#!/usr/bin/env bash
# A mistake mended from the keyboard at the real window: a call of a name one
# edit from a function the library knows is listed, F8 goes to it, Ctrl+.
# makes the fix the problem offers, and Save writes the mended text.
# Usage: fix_a_problem_from_the_keyboard.sh path/to/jovedit
source "$(dirname "$0")/lib.sh"
e2e_setup "${1:-}"

e2e_need_probe

printf '%s\n' 'id_0' 'Spawn(_@\COLOR{clNavy}Spawn\COLOR{clGray}(ship)' '0_id' \
    '_nontemplates_' '0' >"$APP_DIR/Allperemen.txt"
printf '[Editor]\nShowProblems=1\n' >"$APP_DIR/jovedit.INI"
e2e_start_accessibility

printf '' >"$WORK/mission.map"
e2e_start_app mission.map
e2e_probe rows "Problems (0)"

e2e_type "$MAIN" 'Spwan(x);'
e2e_probe rows "Problems (1)" "Line 1, column 1: Unknown function Spwan; did you mean Spawn?"
e2e_key "$MAIN" ctrl+End
e2e_key "$MAIN" F8
e2e_probe caret 0
e2e_key "$MAIN" ctrl+period
e2e_probe rows "Problems (0)"
e2e_key "$MAIN" ctrl+s
printf 'Spawn(x);' >"$WORK/expected.map"
e2e_wait_bytes "$WORK/mission.map" "$WORK/expected.map"

e2e_key "$MAIN" ctrl+F12
e2e_wait_exit
e2e_expect_bytes "$WORK/mission.map" "$WORK/expected.map"
e2e_pass
