#!/usr/bin/env bash
# Unsaved text survives kill -9. A fixed list of edits made through real key
# events (typing, line breaks, deletions, a template from the context menu, a
# Replace) is first played once with a Save As after each edit: the files
# saved are what the program held after each one. Then, RECOVERY_KILLS times,
# the edits are played again and the program is killed at a random moment;
# started again, it must offer the text back, and the text saved after Yes
# must be what it held after an edit made at least 50 ms before the kill (and
# after no edit begun after it). A kill before the first edit leaves nothing to
# recover and no question.
# Usage: recovery_after_kill.sh path/to/jovedit
E2E_CAP=${E2E_CAP:-900}
source "$(dirname "$0")/lib.sh"
e2e_setup "${1:-}"

KILLS=${RECOVERY_KILLS:-10}
RECORDS="$WORK/home/.local/state/jovedit/recovery"
printf 'alpha\r\nbeta gamma\r\n' >"$WORK/mission.map"
cp "$WORK/mission.map" "$WORK/original.map"

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# The edits, in order; each changes the text once. RECOVERY_STEPS may name
# others, with undo (Ctrl+Z) and saveas (Save As over the mission itself).
read -r -a STEPS <<<"${RECOVERY_STEPS:-a b Return c BackSpace d template e Return replace f Delete g}"

run_step()
{
    case $1 in
        template)
            e2e_insert_header_template
            sleep 0.2
            ;;
        replace)
            e2e_key "$MAIN" ctrl+h
            local find with more
            find=$(e2e_wait_window "Find")
            e2e_type "$find" "gamma"
            e2e_key "$find" Return
            with=$(e2e_wait_window "Replace")
            e2e_type "$with" "GAMMA"
            e2e_key "$with" Return
            more=$(e2e_wait_window " To prolong replacement ")
            e2e_key "$more" n
            e2e_wait_gone "$more"
            # The window takes the keyboard back from its box a moment after
            # the box is gone; a key sent before that is lost, and this run
            # would no longer be the run that the texts were saved from.
            sleep 0.2
            ;;
        undo) e2e_key "$MAIN" ctrl+z ;;
        saveas)
            e2e_save_as_new_file "$WORK/mission.map"
            sleep 0.2
            ;;
        *) e2e_key "$MAIN" "$1" ;;
    esac
}

close_dropping()
{
    e2e_key "$MAIN" ctrl+F12
    local box
    box=$(e2e_wait_window "Confirm termination")
    e2e_key "$box" n
    e2e_wait_exit
}

# What the program holds after each edit.
e2e_start_app mission.map
played_ms=0
for ((k = 1; k <= ${#STEPS[@]}; k++)); do
    start=$(now_ms)
    run_step "${STEPS[k - 1]}"
    played_ms=$((played_ms + $(now_ms) - start))
    e2e_save_on_close "$WORK/state-$k.map"
done
close_dropping
for ((k = 1; k <= ${#STEPS[@]}; k++)); do
    [ "${STEPS[k - 1]}" = saveas ] && continue
    cmp -s "$WORK/state-$k.map" "$WORK/state-$((k - 1)).map" 2>/dev/null &&
        e2e_fail "edit $k (${STEPS[k - 1]}) changed nothing"
done
e2e_log "${#STEPS[@]} edits take $played_ms ms"

recovered=0
nothing_yet=0
for ((run = 1; run <= KILLS; run++)); do
    rm -rf "$RECORDS"
    cp "$WORK/original.map" "$WORK/mission.map"
    e2e_start_app mission.map
    # The edits in a process group of their own, so that every xdotool of
    # theirs goes with them.
    set -m
    (
        trap - EXIT TERM INT
        for ((k = 1; k <= ${#STEPS[@]}; k++)); do
            echo "start $k $(now_ms)"
            run_step "${STEPS[k - 1]}" >/dev/null 2>&1
            echo "end $k $(now_ms)"
        done
    ) >"$WORK/steps.log" 2>/dev/null &
    driver=$!
    set +m
    sleep "$(awk -v max="$played_ms" -v r="$RANDOM" 'BEGIN { printf "%.3f", (r / 32768) * max / 1000 }')"
    killed=$(now_ms)
    kill -9 "$APP_PID"
    wait "$APP_PID" 2>/dev/null || true
    APP_PID=""
    kill -9 -- "-$driver" 2>/dev/null || true
    wait "$driver" 2>/dev/null || true
    # A key of the edits may have gone down and never come up (killed
    # between its press and its release): a held ctrl would change the keys
    # that follow, and a held letter would not go down again next time.
    xdotool keyup ctrl shift alt Menu Return BackSpace Delete Up Down Left Right Escape \
        a b c d e f g h i j k l m n o p q r s t u v w x y z 2>/dev/null || true

    # Every edit ended 50 ms before the kill must be back; none begun after it.
    at_least=$(awk -v t=$((killed - 50)) '$1 == "end" && $3 <= t { n = $2 } END { print n + 0 }' "$WORK/steps.log")
    at_most=$(awk -v t="$killed" '$1 == "start" && $3 < t { n = $2 } END { print n + 0 }' "$WORK/steps.log")

    if ! compgen -G "$RECORDS/*/journal-*" >/dev/null; then
        e2e_start_app mission.map
        [ "$at_least" -eq 0 ] || e2e_fail "run $run: no recovery file, yet edit $at_least ended 50 ms before the kill"
        e2e_key "$MAIN" ctrl+F12
        e2e_wait_exit
        e2e_expect_bytes "$WORK/mission.map" "$WORK/original.map"
        nothing_yet=$((nothing_yet + 1))
        continue
    fi
    # Start-up asks before the window shows.
    e2e_launch_app mission.map
    box=$(e2e_wait_window "Recovery")
    e2e_key "$box" y
    e2e_wait_gone "$box"
    MAIN=$(e2e_wait_main) || e2e_fail "the main window '$MAIN_TITLE' did not appear"
    out="$WORK/recovered-$run.map"
    e2e_save_on_close "$out"
    close_dropping
    got=""
    for ((k = at_least; k <= at_most; k++)); do
        # A record made at the first change may hold none of it yet.
        if [ "$k" -eq 0 ]; then
            cmp -s "$out" "$WORK/original.map" && { got=0; break; }
            continue
        fi
        cmp -s "$out" "$WORK/state-$k.map" && { got=$k; break; }
    done
    if [ -z "$got" ]; then
        echo "Recovered:" >&2
        od -c "$out" >&2
        e2e_fail "run $run: the recovered text is none of the texts after edits $at_least to $at_most"
    fi
    e2e_log "run $run: killed between edits $at_least and $at_most, recovered the text after edit $got"
    recovered=$((recovered + 1))
done
e2e_log "$KILLS kills: $recovered recovered exactly, $nothing_yet before the first edit, 0 lost"
e2e_pass
