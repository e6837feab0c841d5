#!/usr/bin/env bash
# The window at 100 %, 150 % and 200 % (Windows' 96, 144 and 192 dots per
# inch, each in a fresh Wine prefix) on a 1280x1024 and a 1920x1080 screen:
# it opens wholly inside the screen, with a saved size of 600x600 that does
# not fit at 200 %, and the settings it writes at close keep 600x600. The
# mission shown holds a capital I, "!" and capitals with marks above them on
# the line below the caret's; with E2E_SHOTS=FOLDER each scale's screen is
# kept there as a picture, to be looked at.
# Usage: window_at_every_scale.sh path/to/jovedit.exe
set -euo pipefail
exe=${1:-}

if [ -z "${SCALE_DPI:-}" ]; then
  # One fresh prefix for each scale, shared by its two screens.
  [ -x "$exe" ] || { echo "FAIL: no executable given ('$exe')" >&2; exit 1; }
  status=0
  for dpi in 96 144 192; do
    prefix=$(mktemp -d "${TMPDIR:-/tmp}/jovedit-scale.XXXXXX")
    (
      export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
      wineboot -i >/dev/null 2>&1
      wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
      wineserver -w
      for screen in 1280x1024 1920x1080; do
        echo "-- $dpi dots per inch on $screen"
        SCALE_DPI=$dpi E2E_SCREEN=$screen bash "$0" "$exe" || exit 1
      done
    ) || status=1
    WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
    rm -rf "$prefix"
  done
  exit "$status"
fi

source "$(dirname "$0")/lib.sh"
e2e_setup_windows "$exe"
screen_width=${E2E_SCREEN%x*} screen_height=${E2E_SCREEN#*x}

printf '[Form]\r\nTop=100\r\nLeft=100\r\nWidth=600\r\nHeight=600\r\n' >"$APP_DIR/jovedit.INI"
# "Übung ÄÖÜ Ich!" in windows-1252, below the line the caret starts on.
printf 'x = 1;\r\n\xdcbung \xc4\xd6\xdc Ich!\r\n' >"$WORK/MISSION.map"
e2e_start_app MISSION.map

# The window is placed and framed a moment after it shows: its geometry is
# read once it has held still for a second.
e2e_wait_held_still "$MAIN"
read -r x y width height <<<"$HELD"
e2e_log "window at $x,$y, ${width}x$height on ${screen_width}x$screen_height"
((x >= 0 && y >= 0 && x + width <= screen_width && y + height <= screen_height)) ||
  e2e_fail "the window ($x,$y ${width}x$height) leaves the ${screen_width}x$screen_height screen"
# At 200 % the saved 600x600 is 1200x1200 pixels, which neither screen holds.
if ((SCALE_DPI == 192)); then
  ((height < 1200)) || e2e_fail "the window was not fitted to the screen at 200 %"
fi
if [ -n "${E2E_SHOTS:-}" ]; then
  mkdir -p "$E2E_SHOTS"
  import -window root "$E2E_SHOTS/scale-$SCALE_DPI-$E2E_SCREEN.png"
fi

e2e_key "$MAIN" ctrl+F12
e2e_wait_exit
settings=$(tr -d '\r' <"$APP_DIR/jovedit.INI")
grep -qx 'Width=600' <<<"$settings" && grep -qx 'Height=600' <<<"$settings" ||
  e2e_fail "the settings kept another size than the author's: $(grep -E '^(Width|Height)=' <<<"$settings" | tr '\n' ' ')"
e2e_pass
