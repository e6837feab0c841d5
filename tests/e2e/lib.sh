# Helpers for the end-to-end scenarios. Each scenario runs the built editor
# from a copy in a fresh folder (so its settings file lands there), on an Xvfb
# display of its own with no window manager (or openbox, for the scenarios
# that say so), drives it with xdotool and then checks what the program wrote
# to disk and where its windows stand.
#
# Usage in a scenario:
#   source "$(dirname "$0")/lib.sh"
#   e2e_setup "$1"                  # $1: the built jovedit
#   e2e_start_app some-document     # sets APP_PID and MAIN (the main window)
#   ...
#
# Windows are found by their exact title. Without a window manager nothing
# moves the keyboard focus when a box closes, so every key goes through
# e2e_key / e2e_type, which focus the given window first.

set -euo pipefail

E2E_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
REPO_DIR=$(cd "$E2E_DIR/../.." && pwd)
MAIN_TITLE="JOV Mission Code Editor"

# Seconds to wait for one window or one exit, and for the whole scenario.
E2E_WAIT=${E2E_WAIT:-15}
E2E_CAP=${E2E_CAP:-60}
# The display's screen, WIDTHxHEIGHT (a scenario of a small or large screen
# sets it).
E2E_SCREEN=${E2E_SCREEN:-1280x1024}

WORK=""
# APP_DIR holds the program that e2e_start_app runs; E2E_RUN_AS, when set, is
# a command that runs it as another user (setpriv ...).
APP_DIR=""
APP_PID=""
XVFB_PID=""
BUS_PID=""
WM_PID=""
WATCHDOG_PID=""
ORCA_PID=""
ORCA_LOG=""
MAIN=""
E2E_FAILED=1

e2e_log() { echo "-- $*"; }

# Everything that helps to see what went wrong: the windows on screen, the
# program's output, a screenshot when ImageMagick happens to be there.
e2e_dump()
{
    [ -n "${DISPLAY:-}" ] || return 0
    echo "Windows on screen:" >&2
    local w
    for w in $(xdotool search --onlyvisible --name '' 2>/dev/null); do
        echo "  $w '$(xdotool getwindowname "$w" 2>/dev/null)'" \
             "$(xdotool getwindowgeometry "$w" 2>/dev/null | tr -s '\n ' ' ')" >&2
    done
    echo "Focus: $(xdotool getwindowfocus 2>/dev/null || true)" >&2
    if [ -n "$WORK" ] && [ -s "$WORK/app.log" ]; then
        echo "Program output:" >&2
        tail -n 30 "$WORK/app.log" >&2
    fi
    if [ -n "$WORK" ] && command -v import >/dev/null; then
        import -window root "$WORK/failure.png" 2>/dev/null &&
            echo "Screenshot: $WORK/failure.png" >&2
    fi
    return 0
}

e2e_fail()
{
    echo "FAIL: $*" >&2
    e2e_dump
    exit 1
}

e2e_cleanup()
{
    local status=$?
    trap - EXIT TERM INT
    if [ -n "$APP_PID" ] && kill -0 "$APP_PID" 2>/dev/null; then
        kill "$APP_PID" 2>/dev/null || true
        sleep 0.3
        kill -9 "$APP_PID" 2>/dev/null || true
    fi
    if [ -n "$WM_PID" ]; then
        kill "$WM_PID" 2>/dev/null || true
    fi
    e2e_stop_orca
    # The accessibility bus and its registry end with the session bus.
    if [ -n "$BUS_PID" ]; then
        kill "$BUS_PID" 2>/dev/null || true
    fi
    if [ -n "$XVFB_PID" ]; then
        kill "$XVFB_PID" 2>/dev/null || true
        wait "$XVFB_PID" 2>/dev/null || true
    fi
    # Disks a scenario mounted for itself (e2e_mount_small_disk).
    local mounted
    for mounted in ${E2E_MOUNTS:-}; do umount "$mounted" 2>/dev/null || true; done
    if [ -n "$WATCHDOG_PID" ]; then
        kill "$WATCHDOG_PID" 2>/dev/null || true
        [ -s "$WORK/watchdog-sleep.pid" ] && kill "$(cat "$WORK/watchdog-sleep.pid")" 2>/dev/null || true
    fi
    if [ "$status" -eq 0 ] && [ "$E2E_FAILED" -ne 0 ]; then
        echo "FAIL: the scenario ended before its last check" >&2
        status=1
    fi
    if { [ "$status" -eq 0 ] || [ "$status" -eq 77 ]; } && [ -z "${E2E_KEEP:-}" ]; then
        rm -rf "$WORK"
    elif [ -n "$WORK" ]; then
        echo "Files kept in $WORK" >&2
    fi
    exit "$status"
}

# e2e_mount_small_disk FOLDER SIZE: a memory disk of SIZE (as mount takes
# it: 6m) at FOLDER, unmounted when the scenario ends; ends the scenario as
# skipped (77) where this machine lets no one mount one.
e2e_mount_small_disk()
{
    mkdir -p "$1"
    if ! mount -t tmpfs -o "size=$2" tmpfs "$1" 2>/dev/null; then
        echo "SKIP: cannot mount a memory disk here (root and mount rights are needed)"
        exit 77
    fi
    E2E_MOUNTS="${E2E_MOUNTS:-} $1"
}

e2e_timed_out()
{
    echo "FAIL: the scenario took longer than ${E2E_CAP} s" >&2
    e2e_dump
    exit 124
}

# The library every scenario starts with: completion entries, the Header
# template (block 1, one line indented with a tab) and one free structure.
e2e_write_library()
{
    printf '%s\n' \
        'Template library of the end-to-end tests' \
        'id_0' 'TEAM' 'MODEL' '0_id' \
        'id_1' '; header' $'\tTEAM 1' '1_id' \
        '_nontemplates_' '1' \
        'id_100' 'STRUCT 100' '100_id' >"$APP_DIR/Allperemen.txt"
}

# e2e_setup BINARY: the portable copy, the display and the watchdog.
e2e_setup()
{
    local binary=${1:-}
    [ -n "$binary" ] && [ -x "$binary" ] || { echo "FAIL: no executable given ('$binary')" >&2; exit 1; }
    local tool
    for tool in Xvfb xdotool xprop xwininfo timeout cmp od; do
        command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed (scripts/deps.sh)" >&2; exit 1; }
    done

    WORK=$(mktemp -d "${TMPDIR:-/tmp}/jovedit-e2e.XXXXXX")
    APP_DIR="$WORK/app"
    mkdir -p "$APP_DIR" "$WORK/home" "$WORK/runtime"
    chmod 700 "$WORK/runtime"
    cp "$binary" "$APP_DIR/jovedit"
    cp "$REPO_DIR/data/C.hgl" "$APP_DIR/C.hgl"
    # Beside the scenario's files, so that a program run as another user
    # reads it wherever the tree is.
    cp "$E2E_DIR/lsan.supp" "$WORK/lsan.supp"
    e2e_write_library
    trap e2e_cleanup EXIT
    trap e2e_timed_out TERM INT

    # The whole scenario is bounded, whatever it waits for. The watchdog's
    # sleep is ended with it, so that nothing holds the test's output open.
    (
        exec >/dev/null 2>&1
        sleep "$E2E_CAP" &
        echo $! >"$WORK/watchdog-sleep.pid"
        wait $! && kill -TERM $$
    ) &
    WATCHDOG_PID=$!

    # A display number of its own, away from those that other scenarios, on
    # at the same time or just ended, may still hold: a server that is going
    # away removes its socket, which must not be a new server's.
    local i n
    for ((i = 0; i < 20; i++)); do
        n=$((RANDOM % 800 + 100))
        [ -e "/tmp/.X$n-lock" ] && continue
        # -noreset: by default the server resets when its last client goes
        # (the probe below, a single xdotool call), and a program connecting
        # during the reset is refused.
        Xvfb ":$n" -screen 0 "${E2E_SCREEN}x24" -nolisten tcp -noreset >"$WORK/xvfb.log" 2>&1 &
        XVFB_PID=$!
        local j
        for ((j = 0; j < 100; j++)); do
            DISPLAY=":$n" xdotool getdisplaygeometry >/dev/null 2>&1 && break 2
            kill -0 "$XVFB_PID" 2>/dev/null || break
            sleep 0.1
        done
        kill "$XVFB_PID" 2>/dev/null || true
        wait "$XVFB_PID" 2>/dev/null || true
        XVFB_PID=""
    done
    [ -n "$XVFB_PID" ] || { cat "$WORK/xvfb.log" >&2; e2e_fail "Xvfb did not start"; }
    export DISPLAY=":$n"
    # The pointer waits in a corner, away from anything with a tooltip.
    xdotool mousemove $((${E2E_SCREEN%x*} - 1)) $((${E2E_SCREEN#*x} - 1))
    e2e_log "display $DISPLAY, files in $WORK"
}

# e2e_start_openbox: the openbox window manager on the scenario's display,
# with its packaged configuration, as a user's session has it; windows then
# get frames and title bars, and the manager moves the keyboard focus.
e2e_start_openbox()
{
    command -v openbox >/dev/null || e2e_fail "openbox is not installed (scripts/deps.sh)"
    HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/home/.config" openbox --sm-disable \
        </dev/null >"$WORK/openbox.log" 2>&1 &
    WM_PID=$!
    local deadline=$((SECONDS + E2E_WAIT))
    until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
        ((SECONDS < deadline)) || { cat "$WORK/openbox.log" >&2; e2e_fail "openbox did not start"; }
        sleep 0.1
    done
    e2e_log "openbox $WM_PID"
}

# e2e_outer_geometry WINDOW: "X Y WIDTH HEIGHT" of the window with the frame
# the window manager put around it (none without one).
e2e_outer_geometry()
{
    # xwininfo, not xdotool: under a window manager that reparents, xdotool
    # counts the frame's offset in twice.
    local x y width height extents left=0 right=0 top=0 bottom=0 info
    info=$(xwininfo -id "$1")
    x=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
    y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
    width=$(sed -n 's/^ *Width: *//p' <<<"$info")
    height=$(sed -n 's/^ *Height: *//p' <<<"$info")
    extents=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= *//p' | tr -d ' ')
    [ -n "$extents" ] && IFS=, read -r left right top bottom <<<"$extents"
    echo "$((x - left)) $((y - top)) $((width + left + right)) $((height + top + bottom))"
}

# e2e_wait_outer_size WINDOW WIDTH HEIGHT: the framed window reaches that
# outer size (the program takes the frame off once it knows it).
e2e_wait_outer_size()
{
    local deadline=$((SECONDS + E2E_WAIT)) got
    while :; do
        got=$(e2e_outer_geometry "$1")
        [ "${got#* * }" = "$2 $3" ] && return 0
        ((SECONDS < deadline)) || e2e_fail "window $1 is $got with its frame, expected ${2}x$3"
        sleep 0.1
    done
}

# e2e_need_probe: the screen reader's probe (atspi_probe.py) can run here.
e2e_need_probe()
{
    "${E2E_PYTHON:-/usr/bin/python3}" -c 'import pyatspi' 2>/dev/null ||
        e2e_fail "python3-pyatspi is not installed (scripts/deps.sh)"
}

# e2e_probe STEP ARGUMENTS...: one step of the probe against the program.
e2e_probe()
{
    E2E_WAIT=$E2E_WAIT "${E2E_PYTHON:-/usr/bin/python3}" "$E2E_DIR/atspi_probe.py" "$APP_PID" "$@" ||
        e2e_fail "the screen reader's '$1' step"
}

# e2e_start_accessibility: a D-Bus session bus of the scenario's own, and
# assistive technologies switched on there (org.a11y.Status IsEnabled), as a
# screen reader does; a program started afterwards speaks to the accessibility
# bus, which the session bus starts on the first request for it, and which
# ends with it. Programs started from here on find both through the
# environment and the display.
e2e_start_accessibility()
{
    local tool
    for tool in dbus-daemon dbus-send; do
        command -v "$tool" >/dev/null || e2e_fail "$tool is not installed (scripts/deps.sh)"
    done
    [ -x /usr/libexec/at-spi-bus-launcher ] || e2e_fail "at-spi2-core is not installed (scripts/deps.sh)"
    unset AT_SPI_BUS_ADDRESS
    # Its services see what the bus sees: the scenario's home and runtime
    # folders, where the accessibility bus puts its socket, and settings kept
    # in memory only.
    env HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/home/.config" XDG_RUNTIME_DIR="$WORK/runtime" \
        GSETTINGS_BACKEND=memory \
        dbus-daemon --session --fork --address="unix:path=$WORK/runtime/bus" \
        --print-address=3 --print-pid=4 3>"$WORK/bus.address" 4>"$WORK/bus.pid" \
        </dev/null >/dev/null 2>"$WORK/bus.log" || { cat "$WORK/bus.log" >&2; e2e_fail "the session bus did not start"; }
    BUS_PID=$(cat "$WORK/bus.pid")
    DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$WORK/bus.address")
    export DBUS_SESSION_BUS_ADDRESS
    dbus-send --session --print-reply=literal --reply-timeout=$((E2E_WAIT * 1000)) \
        --dest=org.a11y.Bus /org/a11y/bus org.freedesktop.DBus.Properties.Set \
        string:org.a11y.Status string:IsEnabled variant:boolean:true >/dev/null ||
        e2e_fail "assistive technologies could not be switched on"
    e2e_log "session bus $DBUS_SESSION_BUS_ADDRESS, accessibility on"
}

# e2e_start_orca: Debian's orca, the screen reader itself, on the scenario's
# display and accessibility bus (e2e_start_accessibility first): speech
# through speech-dispatcher and espeak-ng into a null ALSA device (there is
# no sound server here), its preferences in a folder of the scenario's own,
# its debug log in ORCA_LOG, written a line at a time (orca_debug_log.py).
# Returns once orca says in its log that it is listening.
e2e_start_orca()
{
    ORCA_LOG="$WORK/orca.log"
    printf 'pcm.!default { type null }\nctl.!default { type null }\n' >"$WORK/home/.asoundrc"
    mkdir -p "$WORK/orca-prefs" "$WORK/home/.config"
    cp -r /etc/speech-dispatcher "$WORK/home/.config/speech-dispatcher"
    printf 'AudioOutputMethod "alsa"\nDefaultModule espeak-ng\n' \
        >>"$WORK/home/.config/speech-dispatcher/speechd.conf"
    (cd "$WORK" && exec env HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/home/.config" \
        XDG_RUNTIME_DIR="$WORK/runtime" XDG_DATA_HOME="$WORK/home/.local/share" \
        GSETTINGS_BACKEND=memory \
        /usr/bin/python3 "$E2E_DIR/orca_debug_log.py" "$ORCA_LOG" -u "$WORK/orca-prefs") \
        >"$WORK/orca.out" 2>&1 &
    ORCA_PID=$!
    local deadline=$((SECONDS + E2E_WAIT))
    until grep -aq "Startup complete notification made" "$ORCA_LOG" 2>/dev/null; do
        ((SECONDS < deadline)) || { tail "$WORK/orca.out" >&2; e2e_fail "orca did not start"; }
        sleep 0.1
    done
    e2e_log "orca $ORCA_PID listening"
}

# Orca, and the speech server it started for the scenario's runtime folder.
e2e_stop_orca()
{
    [ -n "$ORCA_PID" ] || return 0
    kill "$ORCA_PID" 2>/dev/null || true
    # Orca says "Screen reader off" on its way out, and may hang in it.
    local i
    for ((i = 0; i < 20; i++)); do kill -0 "$ORCA_PID" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$ORCA_PID" 2>/dev/null || true
    ORCA_PID=""
    local server
    server=$(pgrep -f "speech-dispatcher.*$WORK/runtime/" || true)
    [ -n "$server" ] && kill $server 2>/dev/null
    return 0
}

# e2e_start_app ARGUMENTS...: starts the copy in $WORK and waits for its main
# window, which it leaves in MAIN.
e2e_start_app()
{
    e2e_launch_app "$@"
    MAIN=$(e2e_wait_main) || e2e_fail "the main window '$MAIN_TITLE' did not appear"
    e2e_log "main window $MAIN"
}

# e2e_launch_app ARGUMENTS...: starts the copy in $WORK without waiting for
# anything (start-up may ask before the main window shows).
e2e_launch_app()
{
    (cd "$WORK" && exec env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY -u QT_QPA_PLATFORMTHEME \
        QT_QPA_PLATFORM=xcb HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/home/.config" \
        XDG_RUNTIME_DIR="$WORK/runtime" \
        LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$WORK/lsan.supp" \
        ${E2E_RUN_AS:-} "$APP_DIR/jovedit" "$@") >"$WORK/app.log" 2>&1 &
    APP_PID=$!
}

# The ids of the shown windows titled exactly $1. Each name is compared as a
# whole here: xdotool's own search matches regular expressions without regard
# to case, and only against WM_NAME, which Qt leaves empty on some windows.
e2e_windows_titled()
{
    local w
    for w in $(xdotool search --onlyvisible --name '' 2>/dev/null); do
        [ "$(xdotool getwindowname "$w" 2>/dev/null)" = "$1" ] && echo "$w"
    done
    return 0
}

# A window of its own: not a box or dialog standing over another one.
e2e_is_top_level()
{
    xprop -id "$1" WM_TRANSIENT_FOR 2>/dev/null | grep -q 'not found'
}

# Menus (and tooltips) are placed by the program itself, past any window
# manager.
e2e_is_popup()
{
    local info
    info=$(xwininfo -id "$1" 2>/dev/null) || return 1
    grep -q 'Override Redirect State: yes' <<<"$info" || return 1
    # Wine keeps a shown 1x1 window of its own at -1,-1, which is no menu.
    ! grep -qx ' *Width: 1' <<<"$info"
}

e2e_wait_main()
{
    local deadline=$((SECONDS + E2E_WAIT)) w
    while ((SECONDS < deadline)); do
        kill -0 "$APP_PID" 2>/dev/null || return 1
        for w in $(e2e_windows_titled "$MAIN_TITLE"); do
            e2e_is_top_level "$w" && { echo "$w"; return 0; }
        done
        sleep 0.1
    done
    return 1
}

# e2e_wait_window TITLE [IDS TO PASS OVER...]: the id of a shown window titled
# exactly TITLE that is none of the given ones; fails after E2E_WAIT seconds.
e2e_wait_window()
{
    local title=$1
    shift
    local deadline=$((SECONDS + E2E_WAIT)) w skip known
    while ((SECONDS < deadline)); do
        for w in $(e2e_windows_titled "$title"); do
            # A popup (a name field's completion list) may carry the title
            # of its window or of the program; it is never the box.
            skip=0
            e2e_is_popup "$w" && skip=1
            for known in "$@"; do [ "$w" = "$known" ] && skip=1; done
            ((skip)) || { echo "$w"; return 0; }
        done
        sleep 0.1
    done
    e2e_fail "no window titled exactly '$title' appeared within ${E2E_WAIT} s"
}

e2e_is_shown()
{
    xdotool search --onlyvisible --name '' 2>/dev/null | grep -qx "$1"
}

e2e_wait_gone()
{
    local deadline=$((SECONDS + E2E_WAIT))
    while ((SECONDS < deadline)); do
        e2e_is_shown "$1" || return 0
        sleep 0.1
    done
    e2e_fail "window $1 ('$(xdotool getwindowname "$1" 2>/dev/null)') is still shown after ${E2E_WAIT} s"
}

# e2e_wait_popup WHAT [IDS TO PASS OVER...]: the id of a shown menu that is
# none of the given ones; WHAT names the menu in the failure.
e2e_wait_popup()
{
    local what=$1
    shift
    local deadline=$((SECONDS + E2E_WAIT)) w skip known
    while ((SECONDS < deadline)); do
        for w in $(xdotool search --onlyvisible --name '' 2>/dev/null); do
            skip=0
            for known in "$@"; do [ "$w" = "$known" ] && skip=1; done
            ((skip)) || ! e2e_is_popup "$w" || { echo "$w"; return 0; }
        done
        sleep 0.1
    done
    e2e_fail "$what did not open within ${E2E_WAIT} s"
}

e2e_focus()
{
    timeout 5 xdotool windowfocus --sync "$1" >/dev/null 2>&1 ||
        e2e_fail "could not give window $1 the keyboard focus"
}

# e2e_key WINDOW KEY...: the keys, one after the other, to WINDOW.
e2e_key()
{
    local window=$1
    shift
    e2e_focus "$window"
    xdotool key --delay 40 "$@"
}

# e2e_menu_key KEY...: keys for the open menu. A menu holds the keyboard while
# it is open; moving the focus to its window would only get in its way.
e2e_menu_key()
{
    xdotool key --delay 40 "$@"
}

e2e_type()
{
    e2e_focus "$1"
    xdotool type --delay 30 -- "$2"
}

# e2e_insert_header_template: the Header template (the first of the
# Template... submenu) from the editor's context menu. From the bottom up:
# counterpart, Select All, then the submenu, whatever Cut, Copy and Paste
# above it are enabled for.
e2e_insert_header_template()
{
    e2e_key "$MAIN" Menu
    local menu submenu
    menu=$(e2e_wait_popup "the editor's context menu")
    e2e_menu_key Up Up Up Right
    submenu=$(e2e_wait_popup "the Template... submenu" "$menu")
    e2e_menu_key Return
    e2e_wait_gone "$submenu"
    e2e_wait_gone "$menu"
}

# e2e_enter_file_name DIALOG PATH: PATH typed into the file dialog, which
# starts with the keyboard in its name field, and confirmed.
e2e_enter_file_name()
{
    e2e_type "$1" "$2"
    e2e_key "$1" Return
}

# e2e_save_as_new_file PATH: File > Save as... (from the bottom of the File
# menu up: Exit, then Save as...), PATH typed as it stands, and the question
# whether to create the file answered Yes.
e2e_save_as_new_file()
{
    local dialog create
    e2e_key "$MAIN" alt+f
    e2e_wait_popup "the File menu" >/dev/null
    e2e_menu_key Down Down Return  # from New: Save, Save as...
    dialog=$(e2e_wait_window "Save As")
    e2e_enter_file_name "$dialog" "$1"
    create=$(e2e_wait_window "Save As" "$dialog")
    e2e_key "$create" y
    e2e_wait_gone "$create"
    e2e_wait_gone "$dialog"
}

# e2e_save_on_close FILE: the close question answered Yes and the text saved
# as FILE through the save dialog, whose question (create the file, or
# replace it) is answered Yes; the window stays. Under load a typed key may not reach the dialog, and the
# program then says it cannot create the file it was given: that is put
# right and the save tried again.
e2e_save_on_close()
{
    local try box dialog answer w
    for ((try = 1; try <= 3; try++)); do
        e2e_key "$MAIN" ctrl+F12
        box=$(e2e_wait_window "Confirm termination")
        e2e_key "$box" y
        dialog=$(e2e_wait_window "Save As")
        e2e_type "$dialog" "$1"
        e2e_key "$dialog" Return
        # Either the dialog asks (create the file? replace it?) or the typed
        # name was not the one meant (an error box over the main window).
        answer=""
        local deadline=$((SECONDS + E2E_WAIT))
        while [ -z "$answer" ] && ((SECONDS < deadline)); do
            for w in $(e2e_windows_titled "Save As") $(e2e_windows_titled "$MAIN_TITLE"); do
                [ "$w" = "$dialog" ] || [ "$w" = "$MAIN" ] || e2e_is_popup "$w" || answer=$w
            done
            [ -n "$answer" ] || sleep 0.1
        done
        [ -n "$answer" ] || e2e_fail "no answer to the Save As of $1"
        if [ "$(xdotool getwindowname "$answer")" = "Save As" ]; then
            e2e_key "$answer" y
            e2e_wait_gone "$answer"
            e2e_wait_gone "$dialog"
            e2e_wait_file "$1"
            e2e_expect_running "after the document was saved on close"
            return 0
        fi
        e2e_log "the name typed for $1 was not the one meant; again"
        e2e_key "$answer" Return
        e2e_wait_gone "$answer"
        e2e_wait_gone "$dialog"
    done
    e2e_fail "could not save $1"
}

# e2e_kill_and_recover OUT ARGUMENTS...: the program dies (kill -9); started
# again with ARGUMENTS, it offers the text back, which Yes takes and which is
# saved as OUT; then it is closed without saving.
e2e_kill_and_recover()
{
    local out=$1 box
    shift
    kill -9 "$APP_PID"
    wait "$APP_PID" 2>/dev/null || true
    APP_PID=""
    e2e_launch_app "$@"
    box=$(e2e_wait_window "Recovery")
    e2e_key "$box" y
    e2e_wait_gone "$box"
    MAIN=$(e2e_wait_main) || e2e_fail "the main window '$MAIN_TITLE' did not appear"
    e2e_save_on_close "$out"
    e2e_key "$MAIN" ctrl+F12
    box=$(e2e_wait_window "Confirm termination")
    e2e_key "$box" n
    e2e_wait_exit
}

# e2e_wait_exit: the program ends within E2E_WAIT seconds with status 0.
e2e_wait_exit()
{
    local deadline=$((SECONDS + E2E_WAIT)) status=0
    while kill -0 "$APP_PID" 2>/dev/null; do
        ((SECONDS < deadline)) || e2e_fail "the program is still running ${E2E_WAIT} s after it was closed"
        sleep 0.1
    done
    wait "$APP_PID" || status=$?
    APP_PID=""
    [ "$status" -eq 0 ] || e2e_fail "the program ended with status $status"
}

e2e_expect_running()
{
    kill -0 "$APP_PID" 2>/dev/null || e2e_fail "the program ended: $1"
    # xdotool's search of the shown windows misses them all when one of the
    # windows it walks goes meanwhile (a box just closed): asked again, a
    # window that is there answers.
    local try
    for try in 1 2 3; do
        e2e_is_shown "$MAIN" && return 0
        sleep 0.2
    done
    e2e_fail "the main window is gone: $1"
}

# e2e_expect_geometry X Y WIDTH HEIGHT: where the main window is on screen
# (with no window manager there is no frame around it).
e2e_expect_geometry()
{
    local X Y WIDTH HEIGHT WINDOW SCREEN
    eval "$(xdotool getwindowgeometry --shell "$MAIN")"
    [ "$X,$Y ${WIDTH}x$HEIGHT" = "$1,$2 ${3}x$4" ] ||
        e2e_fail "main window at $X,$Y ${WIDTH}x$HEIGHT, expected $1,$2 ${3}x$4"
}

# e2e_wait_file FILE: the program writes files in the background of what is
# on screen (a dialog is gone before the save behind it ends), and it writes
# them whole, under another name first: once FILE is there it is complete.
e2e_wait_file()
{
    local deadline=$((SECONDS + E2E_WAIT))
    while [ ! -e "$1" ]; do
        ((SECONDS < deadline)) || e2e_fail "$1 was not written within ${E2E_WAIT} s"
        sleep 0.1
    done
}

# e2e_wait_bytes FILE EXPECTED_FILE: waits until FILE holds the expected bytes.
e2e_wait_bytes()
{
    local deadline=$((SECONDS + E2E_WAIT))
    while ! cmp -s "$1" "$2"; do
        ((SECONDS < deadline)) || e2e_expect_bytes "$1" "$2"
        sleep 0.1
    done
}

# e2e_expect_bytes FILE EXPECTED_FILE: the same bytes, or both dumped.
e2e_expect_bytes()
{
    [ -f "$1" ] || e2e_fail "$1 was not written"
    if ! cmp -s "$1" "$2"; then
        echo "Expected:" >&2
        od -c "$2" >&2
        echo "Got ($1):" >&2
        od -c "$1" >&2
        e2e_fail "$1 does not hold the expected bytes"
    fi
}

# e2e_ini_value FILE SECTION KEY: the value, with a byte-order mark at the
# start of the file and CR before a line break ignored; several equal keys
# print one line each.
e2e_ini_value()
{
    awk -v section="[$2]" -v key="$3" '
        NR == 1 { sub(/^\xEF\xBB\xBF/, "") }
        { sub(/\r$/, "") }
        /^\[/ { inside = ($0 == section); next }
        inside && index($0, key "=") == 1 { print substr($0, length(key) + 2) }
    ' "$1"
}

# e2e_expect_form FILE TOP LEFT WIDTH HEIGHT
e2e_expect_form()
{
    local file=$1 key expected got
    [ -f "$file" ] || e2e_fail "$file was not written"
    shift
    for key in Top Left Width Height; do
        expected=$1
        shift
        got=$(e2e_ini_value "$file" Form "$key")
        [ "$got" = "$expected" ] ||
            { cat -A "$file" >&2; e2e_fail "[Form] $key is '$got' in $file, expected $expected"; }
    done
}

# The scenario ends here when every check held.
e2e_pass()
{
    E2E_FAILED=0
    e2e_log "passed"
}
