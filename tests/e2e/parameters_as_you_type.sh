#!/usr/bin/env bash
# The parameters of a call as it is typed, as a screen reader meets them: the
# starter library's Say tips its parameters when "(" is typed, the tip names
# the parameter the caret is at and says the next one after a comma, and the
# call typed to its end reaches the file as typed.
# Usage: parameters_as_you_type.sh path/to/jovedit
source "$(dirname "$0")/lib.sh"
e2e_setup "${1:-}"

e2e_need_probe

cp "$REPO_DIR/data/Allperemen.txt" "$APP_DIR/Allperemen.txt"
e2e_start_accessibility

printf 'x = 1;\n' >"$WORK/mission.map"
e2e_start_app mission.map

e2e_type "$MAIN" 'Say('
e2e_probe labels "Say(speaker, text, seconds): speaker"
e2e_type "$MAIN" 'a, '
e2e_probe labels "Say(speaker, text, seconds): text"
e2e_type "$MAIN" 'b, 3);'

e2e_key "$MAIN" ctrl+s
printf 'Say(a, b, 3);x = 1;\n' >"$WORK/expected.map"
e2e_wait_bytes "$WORK/mission.map" "$WORK/expected.map"
# Saved: the window closes without a question.
e2e_key "$MAIN" ctrl+F12
e2e_wait_exit
e2e_expect_bytes "$WORK/mission.map" "$WORK/expected.map"
e2e_pass
