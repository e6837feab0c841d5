#!/usr/bin/env bash
# A Russian Windows (Wine with a Russian locale, whose ANSI code page is
# 1251) and no code page in the settings: a windows-1251 mission opens as
# Cyrillic, a Cyrillic letter typed into it is saved as its byte in
# windows-1251 beside the others unchanged, and the settings file, written
# at close, names no code page. (xdotool types the letter by its keysym on
# the US layout: on Wine's Russian layout it typed nothing here.)
# Usage: system_code_page.sh path/to/jovedit.exe
source "$(dirname "$0")/lib.sh"
e2e_setup_windows "${1:-}"

# "Миссия: Оборона", then every byte from 0xC0 up, in windows-1251.
printf '\xcc\xe8\xf1\xf1\xe8\xff: \xce\xe1\xee\xf0\xee\xed\xe0\r\n' >"$WORK/mission.map"
python3 -c 'import sys; sys.stdout.buffer.write(bytes(range(0xC0, 0x100)) + b"\r\n")' \
    >>"$WORK/mission.map"
printf '[Path]\r\nJOV=%s\r\n' "$(e2e_windows_path "$WORK")" >"$APP_DIR/jovedit.INI"
{ printf '\xc6'; cat "$WORK/mission.map"; } >"$WORK/expected.map"

# A session of its own, started with the locale below.
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true
# The locale is the program's alone: the tools that type here need none.
LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8 e2e_start_app mission.map
e2e_focus "$MAIN"
# A letter typed and taken back first, as Wine takes the keyboard's state
# when the window gets the focus.
xdotool type --delay 150 -- "x"
xdotool key --delay 150 BackSpace
xdotool type --delay 150 -- "Ж"
sleep 0.3
e2e_key "$MAIN" ctrl+s
e2e_wait_bytes "$WORK/mission.map" "$WORK/expected.map"

e2e_key "$MAIN" ctrl+F12
e2e_wait_exit
[ -z "$(e2e_ini_value "$APP_DIR/jovedit.INI" Editor CodePage)" ] ||
    { cat -A "$APP_DIR/jovedit.INI" >&2; e2e_fail "the settings name a code page"; }
e2e_pass
