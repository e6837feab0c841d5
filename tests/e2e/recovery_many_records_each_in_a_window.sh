#!/usr/bin/env bash
# Two windows die with unsaved text: the next start shows one box for both,
# and Return ("Recover all") brings the first back in the window that starts
# and the second in a window of its own, which asks nothing. Each window holds
# its record: closed without saving, both take their records with them.
# Usage: recovery_many_records_each_in_a_window.sh path/to/jovedit
source "$(dirname "$0")/lib.sh"
e2e_setup "${1:-}"

RECORDS="$WORK/home/.local/state/jovedit/recovery"
HELD="$WORK/held"
mkdir -p "$HELD"

# A window types TEXT and dies; its record is kept out of the way, so that
# the next window's start finds nothing to ask about.
leave_record()
{
    e2e_start_app
    e2e_type "$MAIN" "$1"
    sleep 2.5
    kill -9 "$APP_PID"
    wait "$APP_PID" 2>/dev/null || true
    APP_PID=""
    mv "$RECORDS"/[0-9]* "$HELD/"
}
leave_record "one"
sleep 1.1
leave_record "two"
mv "$HELD"/* "$RECORDS/"
[ "$(ls "$RECORDS" | wc -l)" = 2 ] || e2e_fail "two records were not left ($(ls "$RECORDS"))"

e2e_launch_app
box=$(e2e_wait_window "Recovery")
e2e_key "$box" Return
e2e_wait_gone "$box"
MAIN=$(e2e_wait_main) || e2e_fail "the main window did not appear after the recovery"
second=$(e2e_wait_window "$MAIN_TITLE" "$MAIN")
e2e_log "first window $MAIN, second $second"
# The second window asks nothing: every window with the program's title is
# one of the two main windows.
sleep 1
for w in $(e2e_windows_titled "Recovery"); do e2e_fail "the second window asked again ($w)"; done

for w in "$second" "$MAIN"; do
    e2e_key "$w" ctrl+F12
    confirm=$(e2e_wait_window "Confirm termination")
    e2e_key "$confirm" n
    e2e_wait_gone "$w"
done
e2e_wait_exit
left=$(ls "$RECORDS" | grep -v '^discarded$' || true)
[ -z "$left" ] || e2e_fail "records no window held were left behind: $left"
e2e_pass
