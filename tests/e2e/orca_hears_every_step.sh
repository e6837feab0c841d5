#!/usr/bin/env bash
# What a blind author hears, from the screen reader itself: Debian's orca runs
# headless on the scenario's display and its own accessibility bus, speaks
# through speech-dispatcher and espeak-ng into a sound device that plays
# nothing, and its debug log's "SPEECH OUTPUT" lines are what was said. Each
# step presses its keys and waits for what must be said, then checks what
# must not have been said with it:
#  - the start reads the first line, with no "layered pane" and the text's
#    name and role not doubled ("... text text");
#  - Down and Up read the lines; Ctrl+Right from inside a word reads the word;
#  - a template from the context menu and a free structure chosen with Down
#    are heard as what they put in, and the return to the text is quiet;
#  - after F8 the problem's message is heard and the arrows after it still
#    speak (the focus stays on the text, not on the hidden list's row);
#  - a paste is heard as what it put in, an undo as what it took back;
#  - the search bar's field, count and hit, and a call's tip with the
#    parameter being written, are heard;
#  - Replace's second field is "Replace with", the unsaved-changes question
#    names the document, and the Drive box says which drive it shows.
# Usage: orca_hears_every_step.sh path/to/jovedit
# With ORCA_EVERY_CHECK=1 a check that fails is said and the scenario goes
# on to the next, to see all that is wrong at once; it fails at its end.
E2E_CAP=${E2E_CAP:-150}
source "$(dirname "$0")/lib.sh"
command -v orca >/dev/null || { echo "SKIP: orca is not installed (scripts/deps.sh)"; exit 77; }
e2e_setup "${1:-}"
e2e_need_probe
# Qt's accessibility bridge copies each key for the screen reader's key
# listener and keeps the copy until the listener answers; a copy whose
# answer never came is never freed, in the bridge's own code. A sanitizer
# build reports that as the program's leak, here alone.
echo "leak:libQt6Gui.so" >>"$WORK/lsan.supp"

ORCA_MISSED=0

# orca_missed WHAT: a check failed.
orca_missed()
{
    [ -n "${ORCA_EVERY_CHECK:-}" ] || e2e_fail "$1"
    echo "FAIL: $1" >&2
    ORCA_MISSED=$((ORCA_MISSED + 1))
}

# What orca said since the log held MARK bytes, one utterance a line (the
# first line of one that runs over several).
orca_said_since()
{
    tail -c +$(($1 + 1)) "$ORCA_LOG" | sed -n "s/^.*SPEECH OUTPUT: '\(.*\)$/\1/p" |
        sed "s/' *{'established'.*$//; s/'$//"
}

orca_mark() { stat -c %s "$ORCA_LOG"; }

# orca_expect_heard MARK TEXT: orca says a line holding TEXT (waits).
orca_expect_heard()
{
    local deadline=$((SECONDS + E2E_WAIT))
    until orca_said_since "$1" | grep -qF -- "$2"; do
        if ((SECONDS >= deadline)); then
            echo "Orca said:" >&2
            orca_said_since "$1" | sed 's/^/  /' >&2
            orca_missed "orca did not say '$2'"
            return 0
        fi
        sleep 0.1
    done
}

# orca_expect_said MARK TEXT: orca says TEXT as a whole utterance (waits).
orca_expect_said()
{
    local deadline=$((SECONDS + E2E_WAIT))
    until orca_said_since "$1" | sed 's/\.$//' | grep -qxF -- "$2"; do
        if ((SECONDS >= deadline)); then
            echo "Orca said:" >&2
            orca_said_since "$1" | sed 's/^/  /' >&2
            orca_missed "orca did not say '$2' alone"
            return 0
        fi
        sleep 0.1
    done
}

# orca_expect_not_heard MARK TEXT: nothing said since MARK holds TEXT.
orca_expect_not_heard()
{
    if orca_said_since "$1" | grep -qiF -- "$2"; then
        echo "Orca said:" >&2
        orca_said_since "$1" | sed 's/^/  /' >&2
        orca_missed "orca said '$2'"
    fi
}

# orca_key_heard TEXT KEY...: the keys to the main window, and TEXT said.
orca_key_heard()
{
    local text=$1 mark
    shift
    mark=$(orca_mark)
    e2e_key "$MAIN" "$@"
    orca_expect_heard "$mark" "$text"
    LAST_MARK=$mark
}

# The library: a completion entry for Say, the Header template, and a free
# structure of twelve lines headed by its comment.
{
    printf '%s\n' 'Template library of the screen reader scenario' 'id_0' \
        'Say(_@\COLOR{clNavy}Say\COLOR{clGray}(speaker, text, seconds)' 'TEAM' '0_id' \
        'id_1' '; header' $'\tTEAM 1' '1_id' '_nontemplates_' '1' 'id_100' '// Patrol loop'
    for i in 1 2 3 4 5 6 7 8 9 10; do printf 'WAYPOINT %s\n' "$i"; done
    printf '%s\n' 'LOOP' '100_id'
} >"$APP_DIR/Allperemen.txt"

e2e_start_accessibility
e2e_start_orca
printf 'alpha beta gamma\nsecond line here\nthird\n' >"$WORK/mission.map"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

# The start: the first line, without the layers and the doubled role.
mark=$(orca_mark)
e2e_start_app mission.map
orca_expect_heard "$mark" "alpha beta gamma"
orca_expect_not_heard "$mark" "layered pane"
orca_expect_not_heard "$mark" "text text"

orca_key_heard "second line here" Down
orca_key_heard "alpha beta gamma" Up

# Ctrl+Right from inside "alpha" says the word passed. Orca takes a move as
# one by word only while Ctrl is down, so the key is held until it has heard.
e2e_key "$MAIN" Right Right
sleep 0.3
mark=$(orca_mark)
xdotool keydown ctrl key Right
orca_expect_heard "$mark" "alpha"
xdotool keyup ctrl

# A template from the context menu: its lines are heard, and the way back to
# the text speaks neither the layers nor the window's title (the author never
# left the window).
mark=$(orca_mark)
e2e_insert_header_template
orca_expect_heard "$mark" "; header"
orca_expect_not_heard "$mark" "layered pane"
orca_expect_not_heard "$mark" "text text"
orca_expect_not_heard "$mark" "JOV Mission Code Editor"

# A free structure chosen with Down in its box is heard as what it put in.
orca_key_heard "Free structures" shift+Tab
orca_key_heard "Inserted structure 100, Patrol loop, 12 lines" Down

# A problem gone to with F8 is heard, and so are the arrows after it.
e2e_key "$MAIN" ctrl+Home
e2e_type "$MAIN" 'Say(x);'
e2e_key "$MAIN" Return ctrl+End
sleep 0.5
orca_key_heard "Say takes 3 arguments" F8
orca_expect_not_heard "$LAST_MARK" "Problems"
orca_key_heard "alpha beta gamma" Down
orca_key_heard "Say(x);" Up
orca_key_heard "a" Right

# A paste is heard as what it put in; its undo as what it took back.
e2e_key "$MAIN" Down Home shift+End ctrl+c End
sleep 0.3
orca_key_heard "Pasted alpha beta gamma" ctrl+v
orca_key_heard "Undo removed alpha beta gamma" ctrl+z

# The search bar says its field, and once the count stands, the count and
# the hit's line, which is selected in the text away from the focus.
orca_key_heard "Find" F3
mark=$(orca_mark)
xdotool type --delay 30 -- gamma
orca_expect_heard "$mark" "1 of 1. Line 2: alpha beta gamma"
e2e_key "$MAIN" Escape

# A call's tip, drawn beside the text, says the parameter being written.
e2e_key "$MAIN" ctrl+End
mark=$(orca_mark)
e2e_type "$MAIN" 'Say('
orca_expect_heard "$mark" "Say(speaker, text, seconds): speaker"
mark=$(orca_mark)
e2e_type "$MAIN" 'a, '
orca_expect_heard "$mark" "Say(speaker, text, seconds): text"
e2e_key "$MAIN" Escape

# Replace's second field says what it is for.
mark=$(orca_mark)
e2e_key "$MAIN" ctrl+h
box=$(e2e_wait_window "Find")
# The keys go to the box once orca has followed the focus there.
orca_expect_heard "$mark" "Enter a word or phrase"
e2e_type "$box" gamma
# Once orca has heard the second box, its "where am I" (KP_Enter) says the
# field: a busy orca that handles the Return after the box took the focus
# follows the focus there without a word.
mark=$(orca_mark)
e2e_key "$box" Return
box=$(e2e_wait_window "Replace")
orca_expect_heard "$mark" "Replace dialog"
mark=$(orca_mark)
e2e_key "$box" KP_Enter
orca_expect_heard "$mark" "Replace with"
e2e_key "$box" Escape
box=$(e2e_wait_window "$MAIN_TITLE" "$MAIN")
e2e_key "$box" Return
e2e_wait_gone "$box"

# The Drive box says the drive it shows (back from the free structures' box
# over the document tab, Fast view, the files and the folders).
orca_key_heard "Free structures" shift+Tab
orca_key_heard "page tab" shift+Tab
orca_key_heard "Fast view" shift+Tab
orca_key_heard "Files" shift+Tab
orca_key_heard "Folders" shift+Tab
orca_key_heard "Drive combo box" shift+Tab
orca_expect_said "$LAST_MARK" "/"

# The unsaved-changes question names the document; No closes the window.
mark=$(orca_mark)
e2e_key "$MAIN" ctrl+F12
box=$(e2e_wait_window "Confirm termination")
orca_expect_heard "$mark" "mission.map has unsaved changes"
e2e_key "$box" n
e2e_wait_exit
((ORCA_MISSED == 0)) || e2e_fail "$ORCA_MISSED checks of what orca said failed"
e2e_pass
