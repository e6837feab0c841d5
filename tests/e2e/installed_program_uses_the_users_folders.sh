#!/usr/bin/env bash
# The program installed under a prefix that its user cannot write to (as root,
# it runs as the unprivileged user; otherwise the prefix is made read-only):
# it starts without an error box, takes its data files from the prefix, or
# the user's own library from ~/.local/share/jovedit before them, and writes
# its settings to ~/.config/jovedit on close. Each run inserts the Header
# template and saves the document through the close question, so that the
# bytes on disk show which library was read.
# Usage: installed_program_uses_the_users_folders.sh path/to/build/app/jovedit
source "$(dirname "$0")/lib.sh"
e2e_setup "${1:-}"

BUILD=$(cd "$(dirname "$1")/.." && pwd)
PREFIX="$WORK/prefix"
cmake --install "$BUILD" --prefix "$PREFIX" >"$WORK/install.log" 2>&1 ||
    { cat "$WORK/install.log" >&2; e2e_fail "cmake --install failed"; }
APP_DIR="$PREFIX/bin"
HOME_DIR="$WORK/home"
chmod 755 "$WORK"
if [ "$(id -u)" -eq 0 ]; then
    chown -R 65534:65534 "$HOME_DIR" "$WORK/runtime"
    E2E_RUN_AS="setpriv --reuid=65534 --regid=65534 --clear-groups --"
    as_user() { setpriv --reuid=65534 --regid=65534 --clear-groups -- "$@"; }
else
    chmod -R a-w "$PREFIX"
    as_user() { "$@"; }
fi

# One run: start, insert Header from the context menu, close, save the
# document to $1, close again without saving.
insert_header_and_save() {
    local target=$1
    e2e_start_app
    sleep 0.5
    local titled
    titled=$(e2e_windows_titled "$MAIN_TITLE" | wc -l)
    [ "$titled" -eq 1 ] || e2e_fail "start-up showed a box beside the main window"
    e2e_insert_header_template
    e2e_key "$MAIN" ctrl+F12
    local box dialog create box2
    box=$(e2e_wait_window "Confirm termination")
    e2e_key "$box" y
    dialog=$(e2e_wait_window "Save As")
    e2e_type "$dialog" "$target"
    e2e_key "$dialog" Return
    create=$(e2e_wait_window "Save As" "$dialog")
    e2e_key "$create" y
    e2e_wait_gone "$create"
    e2e_wait_gone "$dialog"
    e2e_key "$MAIN" ctrl+F12
    box2=$(e2e_wait_window "Confirm termination")
    e2e_key "$box2" n
    e2e_wait_exit
}

# The installed library: its Header template's first line.
insert_header_and_save "$HOME_DIR/installed.map"
grep -q '^// Header: ' "$HOME_DIR/installed.map" ||
    e2e_fail "the installed library's Header was not inserted"
ini="$HOME_DIR/.config/jovedit/jovedit.INI"
[ -f "$ini" ] || e2e_fail "no settings file in the user's folder"
e2e_expect_form "$ini" 100 100 600 600
[ ! -e "$PREFIX/bin/jovedit.INI" ] || e2e_fail "a settings file was written into the prefix"

# The user's own library comes first.
as_user mkdir -p "$HOME_DIR/.local/share/jovedit"
printf 'id_1\n; my own header\n1_id\n' | as_user tee "$HOME_DIR/.local/share/jovedit/Allperemen.txt" >/dev/null
insert_header_and_save "$HOME_DIR/own.map"
# A new document is written with CR LF breaks.
printf '\r\n; my own header' >"$WORK/expected.map"
e2e_expect_bytes "$HOME_DIR/own.map" "$WORK/expected.map"
e2e_pass
