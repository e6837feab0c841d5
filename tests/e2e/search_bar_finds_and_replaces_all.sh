#!/usr/bin/env bash
# The search bar at the real window, by the keyboard alone: F3, a word typed,
# Return twice and Escape leave the third hit selected, so a key typed then
# takes its place (the saved bytes show where the caret went); then Replace
# all (Alt+A) and Ctrl+Z, each saved with Ctrl+S.
# Usage: search_bar_finds_and_replaces_all.sh path/to/jovedit
source "$(dirname "$0")/lib.sh"
e2e_setup "${1:-}"

printf 'wave a\nb wave\nc\nwave d\n' >"$WORK/mission.map"
e2e_start_app mission.map
e2e_key "$MAIN" F3
e2e_type "$MAIN" wave
e2e_key "$MAIN" Return Return Escape
e2e_type "$MAIN" X
e2e_key "$MAIN" ctrl+s
printf 'wave a\nb wave\nc\nX d\n' >"$WORK/found.map"
e2e_wait_bytes "$WORK/mission.map" "$WORK/found.map"

# F3 again opens the bar on the last word; Tab goes to the replacement.
e2e_key "$MAIN" F3 Tab
e2e_type "$MAIN" Gamma
e2e_key "$MAIN" alt+a Escape ctrl+s
printf 'Gamma a\nb Gamma\nc\nX d\n' >"$WORK/replaced.map"
e2e_wait_bytes "$WORK/mission.map" "$WORK/replaced.map"

# One undo step takes every replacement back.
e2e_key "$MAIN" ctrl+z ctrl+s
e2e_wait_bytes "$WORK/mission.map" "$WORK/found.map"
e2e_key "$MAIN" ctrl+F12
e2e_wait_exit
e2e_pass
