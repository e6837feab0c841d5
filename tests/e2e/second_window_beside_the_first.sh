#!/usr/bin/env bash
# Return on a file in the browser opens it in a second window, a step down
# and right of the first one and on the screen, not on top of it; the second
# window is told nothing else, and its settings file is the first one's. A
# screen reader hears the second window by its document's name, and Save in
# the second window writes its file.
# Usage: second_window_beside_the_first.sh path/to/jovedit
source "$(dirname "$0")/lib.sh"
e2e_setup "${1:-}"

mkdir -p "$WORK/missions"
printf 'alpha\n' >"$WORK/missions/a.map"
printf '[Form]\nTop=100\nLeft=100\nWidth=600\nHeight=600\n[Path]\nJOV=%s\n' "$WORK/missions" \
    >"$APP_DIR/jovedit.INI"

e2e_need_probe
e2e_start_accessibility
e2e_start_app
first_pid=$APP_PID
# From the editor: the free structures, the drives, the folders, the files.
e2e_key "$MAIN" Tab Tab Tab Tab Down Return
second=$(e2e_wait_window "$MAIN_TITLE" "$MAIN")
e2e_probe part frame "a.map — JOV Mission Code Editor"
read -r x1 y1 w1 h1 <<<"$(e2e_outer_geometry "$MAIN")"
read -r x2 y2 w2 h2 <<<"$(e2e_outer_geometry "$second")"
e2e_log "first at $x1,$y1 ${w1}x$h1, second at $x2,$y2 ${w2}x$h2"
[ "$x1,$y1" = "100,100" ] || e2e_fail "the first window moved to $x1,$y1"
[ "$x2,$y2" != "$x1,$y1" ] || e2e_fail "the second window stands on the first one"
((x2 > x1 && y2 > y1)) || e2e_fail "the second window is not below and right of the first"
eval "$(xdotool getdisplaygeometry --shell)"
((x2 >= 0 && y2 >= 0 && x2 + w2 <= WIDTH && y2 + h2 <= HEIGHT)) ||
    e2e_fail "the second window is off the ${WIDTH}x$HEIGHT screen"

# The second window's document is its file: typed into and saved, the file
# holds the edit, and nothing is asked on close.
e2e_type "$second" 'two '
e2e_key "$second" ctrl+s
printf 'two alpha\n' >"$WORK/expected.map"
e2e_wait_bytes "$WORK/missions/a.map" "$WORK/expected.map"

# Both close without a question; the first keeps its place.
e2e_key "$second" ctrl+F12
e2e_wait_gone "$second"
e2e_key "$MAIN" ctrl+F12
e2e_wait_exit
e2e_expect_form "$APP_DIR/jovedit.INI" 100 100 600 600
e2e_pass
