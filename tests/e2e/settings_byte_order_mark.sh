#!/usr/bin/env bash
# A settings file that starts with a UTF-8 byte-order mark right before
# "[Form]": the section counts (the window is placed from it), and the file
# written back on close keeps the mark and that one [Form] section.
# Usage: settings_byte_order_mark.sh path/to/jovedit
source "$(dirname "$0")/lib.sh"
e2e_setup "${1:-}"

ini="$APP_DIR/jovedit.INI"
printf '\xEF\xBB\xBF[Form]\r\nTop=70\r\nLeft=90\r\nWidth=720\r\nHeight=560\r\n\r\n[Path]\r\nJOV=%s\r\n' \
    "$WORK" >"$ini"

e2e_start_app
e2e_expect_geometry 90 70 720 560

# Nothing was changed, so the window closes without asking.
e2e_key "$MAIN" ctrl+F12
e2e_wait_exit

start=$(head -c 9 "$ini" | od -An -c | tr -s ' ')
[ "$start" = " 357 273 277 [ F o r m ]" ] ||
    { od -c "$ini" >&2; e2e_fail "the settings file does not start with the mark and [Form]"; }
sections=$(tr -d '\r' <"$ini" | sed '1s/^\xEF\xBB\xBF//' | grep -c '^\[Form\]$' || true)
[ "$sections" -eq 1 ] || { od -c "$ini" >&2; e2e_fail "$sections [Form] sections in the settings file"; }
e2e_expect_form "$ini" 70 90 720 560
[ "$(e2e_ini_value "$ini" Path JOV)" = "$WORK" ] || { od -c "$ini" >&2; e2e_fail "[Path] JOV was not kept"; }
e2e_pass
