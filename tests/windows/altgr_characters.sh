#!/usr/bin/env bash
# The characters of German, French and Polish keyboards that need AltGr,
# typed into the editor under Wine with that layout and saved as a new file
# (the name typed with the same layout): the saved bytes hold every one, in
# the documents' code page.
# Usage: altgr_characters.sh path/to/jovedit.exe
source "$(dirname "$0")/lib.sh"
e2e_setup_windows "${1:-}"

# layout, code page, the characters (as typed), their bytes in the code page
cases=(
  "de windows-1252 {[]}@\\|~ {[]}@\\|~"
  "fr windows-1252 #{[|\\@]}€ #{[|\\@]}\x80"
  "pl windows-1250 ąćęłńóśźż \xb9\xe6\xea\xb3\xf1\xf3\x9c\x9f\xbf"
)
for entry in "${cases[@]}"; do
  read -r layout codepage typed bytes <<<"$entry"
  e2e_log "layout $layout"
  setxkbmap -display "$DISPLAY" "$layout"
  # Wine reads the layout when its session starts.
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  printf '[Editor]\r\nCodePage=%s\r\n' "$codepage" >"$APP_DIR/jovedit.INI"
  printf 'x\r\n' >"$WORK/mission.map"
  e2e_start_app mission.map
  # One character at a time, with time for Wine to see AltGr go down and up
  # around it, as a person's hands give it.
  e2e_focus "$MAIN"
  # Wine takes the keyboard's state when the window gets the focus: a key
  # pressed before that is done loses its AltGr. A plain key typed and taken
  # back first is there when the first AltGr character comes.
  xdotool type --delay 150 -- "x"
  xdotool key --delay 150 BackSpace
  while IFS= read -r character; do
    xdotool type --delay 150 -- "$character"
    sleep 0.1
  done < <(python3 -c 'import sys; print("\n".join(sys.argv[1]))' "$typed")
  e2e_save_as_new_file "$(e2e_windows_path "$WORK")\\typed-$layout.map"
  e2e_wait_file "$WORK/typed-$layout.map"
  printf "%b" "$bytes" >"$WORK/expected.map"
  printf 'x\r\n' >>"$WORK/expected.map"
  e2e_expect_bytes "$WORK/typed-$layout.map" "$WORK/expected.map"
  # The bytes are what this scenario is for: the program is ended without
  # its closing question (the next layout starts a new Wine session anyway).
  kill "$APP_PID" 2>/dev/null || true
  wineserver -k 2>/dev/null || true
  wait "$APP_PID" 2>/dev/null || true
  APP_PID=""
  # Its recovery record would be offered at the next start.
  rm -rf "$WORK/home/.local/state"
done
setxkbmap -display "$DISPLAY" us
e2e_pass
