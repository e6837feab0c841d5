#!/usr/bin/env bash
# With no window manager, nothing gives a window the keyboard: the window
# takes it when it shows and again when a box closes, so that the menus'
# keys work at once. No key here is sent with a focus given first.
# Usage: keys_work_without_a_click.sh path/to/jovedit
source "$(dirname "$0")/lib.sh"
e2e_setup "${1:-}"

# Keys to whatever window has the keyboard now.
key() { xdotool key --delay 40 "$@"; }

e2e_start_app
sleep 0.3
xdotool type --delay 30 'x'
# Ctrl+N on the changed text asks first.
key ctrl+n
box=$(e2e_wait_window "Confirm termination")
# The box has the keyboard: No drops the text.
key n
e2e_wait_gone "$box"

# Right after the box: Ctrl+F opens Find; Esc closes it, and a message says
# there was nothing to look for; Return closes that, and Ctrl+N works.
xdotool type --delay 30 'y'
key ctrl+f
find=$(e2e_wait_window "Find")
key Escape
e2e_wait_gone "$find"
message=$(e2e_wait_window "$MAIN_TITLE" "$MAIN")
key Return
e2e_wait_gone "$message"
key ctrl+n
box=$(e2e_wait_window "Confirm termination")
key n
e2e_wait_gone "$box"

# And Ctrl+F12 closes the window, which has nothing left to ask.
key ctrl+F12
e2e_wait_exit
e2e_pass
