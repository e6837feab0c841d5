#!/usr/bin/env bash
# Under a window manager (openbox): the first run's 600x600 is the window's
# outer size, frame and title bar included, and comes back as 600x600 in the
# settings file after the close; a box with a long title is at least as wide
# as its title in the title bar's font.
# Usage: window_manager_frames_sizes_and_titles.sh path/to/jovedit
source "$(dirname "$0")/lib.sh"
e2e_setup "${1:-}"
e2e_start_openbox
command -v convert >/dev/null || e2e_fail "imagemagick is not installed (scripts/deps.sh)"

printf 'alpha\nbeta\nalpha\n' >"$WORK/mission.map"
e2e_start_app mission.map
e2e_wait_outer_size "$MAIN" 600 600

# Find "alpha": the hit asks whether to go on, under its long title.
e2e_key "$MAIN" ctrl+f
find=$(e2e_wait_window "Find")
e2e_type "$find" alpha
e2e_key "$find" Return
title=" To prolong looking up "
box=$(e2e_wait_window "$title")
box_width=$(xdotool getwindowgeometry --shell "$box" | sed -n 's/^WIDTH=//p')
# The packaged openbox theme draws titles in bold sans of 8 points, beside
# an icon and three buttons with their padding: about 100 px. (A box of the
# toolkit's own width, 220 px here, shows this title cut.)
text_width=$(convert -density 96 -font DejaVu-Sans-Bold -pointsize 8 label:"$title" -format %w info:)
((box_width >= text_width + 100)) ||
    e2e_fail "the box '$title' is $box_width px wide; its title needs $text_width px and the buttons"
e2e_key "$box" n
e2e_wait_gone "$box"

e2e_key "$MAIN" ctrl+F12
e2e_wait_exit
e2e_ini_value "$APP_DIR/jovedit.INI" Form Width | grep -qx 600 &&
    e2e_ini_value "$APP_DIR/jovedit.INI" Form Height | grep -qx 600 ||
    { cat "$APP_DIR/jovedit.INI" >&2; e2e_fail "the settings do not hold 600x600"; }

# The next run opens at the same outer size.
e2e_start_app mission.map
e2e_wait_outer_size "$MAIN" 600 600
e2e_key "$MAIN" ctrl+F12
e2e_wait_exit
e2e_expect_form "$APP_DIR/jovedit.INI" "$(e2e_ini_value "$APP_DIR/jovedit.INI" Form Top)" \
    "$(e2e_ini_value "$APP_DIR/jovedit.INI" Form Left)" 600 600
e2e_pass
