# The end-to-end helpers of tests/e2e/lib.sh for the Windows program: the
# copy in the scenario's folder is jovedit.exe with the DLLs and plugins
# beside it, started under Wine (WINEPREFIX and WINEDEBUG come from the
# caller, scripts/windows.sh), on the scenario's own Xvfb display. Wine takes
# longer to start a program than Linux does, so the waits are longer.
E2E_WAIT=${E2E_WAIT:-60}
E2E_CAP=${E2E_CAP:-240}
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/lib.sh"

# e2e_setup_windows PATH/TO/jovedit.exe
e2e_setup_windows()
{
    local exe=$1
    command -v wine >/dev/null || { echo "FAIL: wine is not installed" >&2; exit 1; }
    e2e_setup "$exe"
    # Wine's session (its server and desktop process) opens the display it
    # was started on; one left over from a run without this scenario's
    # display would keep the program's windows off it. This one starts here.
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
    rm -f "$APP_DIR/jovedit"
    local from
    from=$(dirname "$exe")
    cp "$exe" "$APP_DIR/jovedit.exe"
    cp "$from"/*.dll "$APP_DIR/"
    mkdir -p "$APP_DIR/platforms" "$APP_DIR/styles"
    cp "$from/platforms/qwindows.dll" "$APP_DIR/platforms/"
    cp "$from/styles/qwindowsvistastyle.dll" "$APP_DIR/styles/"
}

# The scenario's folder as the Windows program sees it.
e2e_windows_path()
{
    winepath -w "$1" 2>/dev/null
}

e2e_launch_app()
{
    # The user's folders (recovery records, the user's own data) are the
    # scenario's, as on Linux; Wine hands these variables to the program.
    mkdir -p "$WORK/home/.config" "$WORK/home/.local/share" "$WORK/home/.local/state"
    (cd "$WORK" && exec env -u QT_QPA_PLATFORM -u QT_QPA_PLATFORMTHEME \
        XDG_CONFIG_HOME="$(e2e_windows_path "$WORK/home/.config")" \
        XDG_DATA_HOME="$(e2e_windows_path "$WORK/home/.local/share")" \
        XDG_STATE_HOME="$(e2e_windows_path "$WORK/home/.local/state")" \
        wine "$APP_DIR/jovedit.exe" "$@") >"$WORK/app.log" 2>&1 &
    APP_PID=$!
}

# The system's file dialog under Wine takes the keyboard only once it is
# clicked when no window manager hands it the focus: the name field, at the
# dialog's foot, is clicked first, as a user would. A dialog shown but not yet
# ready takes neither the click nor the name; it is then still there, with no
# question over it, and the name is given again.
e2e_enter_file_name()
{
    local WIDTH HEIGHT try i w
    for ((try = 1; try <= 3; try++)); do
        eval "$(xdotool getwindowgeometry --shell "$1" | grep -E '^(WIDTH|HEIGHT)=')"
        xdotool mousemove --window "$1" $((WIDTH - 240)) $((HEIGHT - 41)) click 1
        xdotool mousemove 1279 1023
        # The field may hold part of an earlier try: it is emptied first
        # (the system's edit field takes no Ctrl+A).
        xdotool key End shift+Home BackSpace
        xdotool type --delay 30 -- "$2"
        xdotool key Return
        for ((i = 0; i < 50; i++)); do
            e2e_is_shown "$1" || return 0
            for w in $(e2e_windows_titled "Save As"); do [ "$w" = "$1" ] || return 0; done
            sleep 0.1
        done
        e2e_log "the file dialog took no name; again"
    done
}

# e2e_wait_held_still WINDOW: HELD is its outer geometry ("x y width
# height") once it has held still for a second; Wine places and frames a
# window a moment after it shows.
e2e_wait_held_still()
{
    local deadline=$((SECONDS + E2E_WAIT)) last="" now still=0
    while :; do
        now=$(e2e_outer_geometry "$1")
        if [ "$now" = "$last" ]; then
            ((++still >= 10)) && break
        else
            still=0 last=$now
        fi
        ((SECONDS < deadline)) || e2e_fail "the window never held still (last at $now)"
        sleep 0.1
    done
    HELD=$last
}
