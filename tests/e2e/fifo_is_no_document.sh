#!/usr/bin/env bash
# A FIFO is no document. Named on the command line, it is refused at once: the
# error box naming it is up within 2 s, and the window comes up after it.
# Typed into Save As, over the question whether to replace it, the save is
# refused with its name, and the FIFO is still a FIFO.
# Usage: fifo_is_no_document.sh path/to/jovedit
source "$(dirname "$0")/lib.sh"
e2e_setup "${1:-}"
e2e_need_probe
e2e_start_accessibility

FIFO="$WORK/pipe.map"
mkfifo "$FIFO"

# The box stands over no window yet: the start-up reads the document before
# the window shows.
started=$SECONDS
e2e_launch_app "$FIFO"
box=$(E2E_WAIT=2 e2e_wait_window "$MAIN_TITLE")
((SECONDS - started <= 2)) || e2e_fail "the error box took $((SECONDS - started)) s"
e2e_probe labels "Cannot open file \"$FIFO\". It is not an ordinary file."
e2e_key "$box" Return
e2e_wait_gone "$box"
MAIN=$(e2e_wait_main) || e2e_fail "the main window did not appear after the error box"
[ -p "$FIFO" ] || e2e_fail "$FIFO is no longer a FIFO"

# Save As onto the FIFO: the dialog asks whether to replace it, Yes, and the
# save is refused.
e2e_type "$MAIN" 'Z'
e2e_key "$MAIN" alt+f
e2e_wait_popup "the File menu" >/dev/null
e2e_menu_key Down Down Return
dialog=$(e2e_wait_window "Save As")
e2e_enter_file_name "$dialog" "$FIFO"
replace=$(e2e_wait_window "Save As" "$dialog")
e2e_key "$replace" y
error=$(e2e_wait_window "$MAIN_TITLE" "$MAIN")
e2e_probe labels "Cannot write file \"$FIFO\". It is not an ordinary file."
e2e_key "$error" Return
e2e_wait_gone "$error"
e2e_expect_running
[ -p "$FIFO" ] || e2e_fail "$FIFO is no longer a FIFO"

e2e_key "$MAIN" ctrl+F12
box=$(e2e_wait_window "Confirm termination")
e2e_key "$box" n
e2e_wait_exit
e2e_pass
