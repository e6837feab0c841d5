#!/usr/bin/env bash
# File > Open… at the real window: Ctrl+O, a path typed into the open dialog
# (a folder the browser never showed), a key typed, and Ctrl+S writes that
# file; the browser moved to its folder, so a second Ctrl+O starts there.
# Each key is typed once the file's text is in the editor (read over the
# accessibility bus): typed while the load still ran, it would go with the
# text the load replaces.
# Usage: open_a_typed_path_and_save.sh path/to/jovedit
source "$(dirname "$0")/lib.sh"
e2e_setup "${1:-}"
e2e_need_probe

mkdir -p "$WORK/far away/MISSIONS"
printf 'wave c\r\nend\r\n' >"$WORK/far away/MISSIONS/M07_RING.MAP"
e2e_start_accessibility
e2e_start_app
e2e_key "$MAIN" ctrl+o
dialog=$(e2e_wait_window "Open")
e2e_enter_file_name "$dialog" "$WORK/far away/MISSIONS/M07_RING.MAP"
e2e_wait_gone "$dialog"
E2E_EDITOR_NAME=M07_RING.MAP e2e_probe read $'wave c\nend\n' $'wave c\n'
e2e_type "$MAIN" 'Z'
e2e_key "$MAIN" ctrl+s
printf 'Zwave c\r\nend\r\n' >"$WORK/expected.map"
e2e_wait_bytes "$WORK/far away/MISSIONS/M07_RING.MAP" "$WORK/expected.map"

# The next Open starts beside the document: a bare name is enough.
printf 'other\r\n' >"$WORK/far away/MISSIONS/M08.MAP"
e2e_key "$MAIN" ctrl+o
dialog=$(e2e_wait_window "Open")
e2e_enter_file_name "$dialog" "M08.MAP"
e2e_wait_gone "$dialog"
E2E_EDITOR_NAME=M08.MAP e2e_probe read $'other\n' $'other\n'
e2e_type "$MAIN" 'Y'
e2e_key "$MAIN" ctrl+s
printf 'Yother\r\n' >"$WORK/expected2.map"
e2e_wait_bytes "$WORK/far away/MISSIONS/M08.MAP" "$WORK/expected2.map"
e2e_key "$MAIN" ctrl+F12
e2e_wait_exit
e2e_pass
