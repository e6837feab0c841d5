#!/usr/bin/env bash
# Recovery against what a hostile user and other programs do, at the real
# window with kill -9: undo after a recovery, Save As over the open file and
# undo, the record's files taken away while typing, a journal cut at a
# change's boundary. Every restart's text is sorted into exact,
# shortened-and-said or damaged-and-said; a wrong text or a loss that nothing
# says fails the scenario.
# Usage: recovery_hostile_cases.sh path/to/jovedit
E2E_CAP=${E2E_CAP:-400}
source "$(dirname "$0")/lib.sh"
e2e_setup "${1:-}"

RECORDS="$WORK/home/.local/state/jovedit/recovery"
for ((i = 0; i < 300; i++)); do printf 'Ship(%d, "Vessel");\r\n' "$i"; done >"$WORK/original.map"

# Past the journal's flush.
settle() { sleep 2.6; }

die()
{
    kill -9 "$APP_PID"
    wait "$APP_PID" 2>/dev/null || true
    APP_PID=""
}

# restart: the program starts again on mission.map and Yes takes the record
# back. SAID is set to 1 when a box then says something (a loss, a damaged
# record) before the main window shows.
restart()
{
    e2e_launch_app mission.map
    local box w
    box=$(e2e_wait_window "Recovery")
    e2e_key "$box" y
    e2e_wait_gone "$box"
    SAID=0
    local deadline=$((SECONDS + E2E_WAIT))
    while ((SECONDS < deadline)); do
        for w in $(e2e_windows_titled "$MAIN_TITLE"); do
            if [ "$(xwininfo -id "$w" | awk '/Width:/ { print $2 }')" = 600 ]; then
                MAIN=$w
                return 0
            fi
            # A box over nothing yet: what recovery has to say.
            SAID=1
            e2e_key "$w" Return
            e2e_wait_gone "$w"
        done
        sleep 0.1
    done
    e2e_fail "the main window did not appear after the recovery"
}

# verdict CASE EXPECTED [SHORTER]: the text brought back, saved, against the
# window's text before the kill (EXPECTED) or, where a loss was said, the
# shorter text SHORTER.
exact=0
shortened=0
verdict()
{
    local out="$WORK/$1-recovered.map"
    e2e_save_on_close "$out"
    e2e_key "$MAIN" ctrl+F12
    local box
    box=$(e2e_wait_window "Confirm termination")
    e2e_key "$box" n
    e2e_wait_exit
    if cmp -s "$out" "$2" && [ "$SAID" = 0 ]; then
        e2e_log "$1: exact"
        exact=$((exact + 1))
    elif [ -n "${3:-}" ] && cmp -s "$out" "$3" && [ "$SAID" = 1 ]; then
        e2e_log "$1: shortened, and said"
        shortened=$((shortened + 1))
    else
        od -c "$out" | head -5 >&2
        e2e_fail "$1: the text brought back is wrong or its loss went unsaid (said: $SAID)"
    fi
}

fresh()
{
    rm -rf "$RECORDS"
    cp "$WORK/original.map" "$WORK/mission.map"
    e2e_start_app mission.map
    e2e_key "$MAIN" ctrl+Home
}

# Undo after a recovery reaches no text that looks saved: the next kill
# brings back the window's text, not the file under it.
fresh
e2e_type "$MAIN" "hello"
settle
die
restart
e2e_key "$MAIN" ctrl+z
e2e_key "$MAIN" ctrl+Home
e2e_type "$MAIN" "x"
settle
die
restart
{ printf 'xhello'; cat "$WORK/original.map"; } >"$WORK/expected-undo.map"
verdict "undo after a recovery" "$WORK/expected-undo.map"

# Save As over the open file, then undone to the text as it was loaded.
fresh
e2e_type "$MAIN" "hello"
e2e_save_as_new_file "$WORK/mission.map"
for _ in 1 2 3 4 5; do e2e_key "$MAIN" ctrl+z; done
e2e_key "$MAIN" ctrl+Home
e2e_type "$MAIN" "x"
settle
die
restart
{ printf 'x'; cat "$WORK/original.map"; } >"$WORK/expected-saveas.map"
verdict "Save As over the file and undo" "$WORK/expected-saveas.map"

# The record's files taken away, its folder left: the record is made again.
fresh
e2e_type "$MAIN" "one"
settle
rm -f "$RECORDS"/*/*
e2e_type "$MAIN" "two"
settle
settle
e2e_type "$MAIN" "three"
settle
die
restart
{ printf 'onetwothree'; cat "$WORK/original.map"; } >"$WORK/expected-gone.map"
verdict "the record's files taken away" "$WORK/expected-gone.map"

# The journal cut at the boundary of its last change: the loss is said.
fresh
e2e_type "$MAIN" "abc"
settle
die
journal=$(echo "$RECORDS"/*/journal-1)
size=$(stat -c %s "$journal")
# A one-character insertion: its mark, position, removed length, the text's
# length, the character and a checksum.
truncate -s $((size - 34)) "$journal"
restart
{ printf 'abc'; cat "$WORK/original.map"; } >"$WORK/expected-cut.map"
{ printf 'ab'; cat "$WORK/original.map"; } >"$WORK/shorter-cut.map"
verdict "a journal cut at a boundary" "$WORK/expected-cut.map" "$WORK/shorter-cut.map"

e2e_log "4 cases: $exact exact, $shortened shortened and said, 0 wrong, 0 lost silently"
[ "$shortened" = 1 ] || e2e_fail "the cut journal's loss was not said"
e2e_pass
