#!/usr/bin/env bash
# The installer and the zip under Wine, in a fresh Wine prefix, as a Windows
# user meets them: a silent install for this user (under Wine every user is
# an administrator, so /CURRENTUSER stands for a user who is not); the Start menu entry, the
# entry among the system's apps and "Open with" for missions; the installed
# program started from its Start menu entry writes its settings in the
# profile and nothing beside itself; installing again keeps the settings;
# a silent uninstall takes the program and its entries and leaves the
# user's settings and own library; an install for every user and its
# uninstall; installed to a folder of the author's, again without naming it
# (the same folder, one entry), another copy's uninstaller (this copy and
# its entries untouched), installed while the program runs (a silent install
# ends with nothing changed; a shown one asks, and goes on once the program
# is closed); the unzipped portable copy keeps everything beside itself.
# Usage: installed_and_portable.sh SETUP.exe ZIP
E2E_CAP=${E2E_CAP:-300}
source "$(dirname "$0")/../lib.sh"
setup=${1:-} zip=${2:-}
[ -f "$zip" ] || { echo "FAIL: no zip given ('$zip')" >&2; exit 1; }
e2e_setup "$setup"
export WINEPREFIX=$WORK/wine
wineboot -i >/dev/null 2>&1
wineserver -w
windows_variable() { wine cmd /c "echo %$1%" 2>/dev/null | tr -d '\r'; }
appdata=$(windows_variable APPDATA)
localdata=$(windows_variable LOCALAPPDATA)
e2e_log "APPDATA=$appdata LOCALAPPDATA=$localdata"
unix() { winepath -u "$1" 2>/dev/null; }
registry_has() {  # KEY VALUE: the value is there
  wine reg query "$1" /v "$2" >"$WORK/reg.txt" 2>/dev/null && grep -q "$2" "$WORK/reg.txt"
}
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\jovedit'

e2e_log "silent install for this user"
wine "$setup" /S /CURRENTUSER
wineserver -w
installed=$(unix "$localdata\\Programs\\jovedit")
[ -f "$installed/jovedit.exe" ] || e2e_fail "no jovedit.exe in $installed"
[ -f "$installed/uninstall.exe" ] || e2e_fail "no uninstaller in $installed"
for value in DisplayName DisplayVersion DisplayIcon UninstallString QuietUninstallString; do
  registry_has "$uninstall_key" "$value" || e2e_fail "the uninstall entry has no $value"
done
grep -q "JOV Mission Code Editor" < <(wine reg query "$uninstall_key" /v DisplayName 2>/dev/null) ||
  e2e_fail "the uninstall entry does not name the program"
registry_has 'HKCU\Software\Classes\.map\OpenWithProgids' jovedit.map ||
  e2e_fail "missions are not opened with the editor"
wine reg query 'HKCU\Software\Classes\.map' /ve 2>/dev/null | grep -q jovedit &&
  e2e_fail "the installer made itself the missions' default program"
menu=$(unix "$appdata\\Microsoft\\Windows\\Start Menu\\Programs")
link="$menu/JOV Mission Code Editor.lnk"
[ -f "$link" ] || e2e_fail "no Start menu entry in $menu"

e2e_log "the installed program, from its Start menu entry"
# The shell hands back no process for a link: the program is followed by its
# window and its process's name.
(cd "$WORK" && exec env -u QT_QPA_PLATFORM -u QT_QPA_PLATFORMTHEME wine start /unix "$(realpath "$link")") \
  >"$WORK/app.log" 2>&1
MAIN=""
for ((i = 0; i < E2E_WAIT * 10; i++)); do
  MAIN=$(e2e_windows_titled "$MAIN_TITLE" | head -1)
  [ -n "$MAIN" ] && break
  sleep 0.1
done
[ -n "$MAIN" ] || e2e_fail "the installed program showed no window"
e2e_key "$MAIN" ctrl+F12
for ((i = 0; i < E2E_WAIT * 10; i++)); do
  pgrep -f 'jovedit\.exe' >/dev/null || break
  sleep 0.1
done
pgrep -f 'jovedit\.exe' >/dev/null && e2e_fail "the installed program did not end"
settings=$(unix "$appdata\\jovedit\\jovedit.INI")
[ -f "$settings" ] || e2e_fail "the installed program wrote no $settings"
[ -e "$installed/jovedit.INI" ] && e2e_fail "the installed program wrote its settings beside itself"

e2e_log "installed again over itself"
printf '[Mine]\r\nKept=1\r\n' >>"$settings"
wine "$setup" /S /CURRENTUSER
wineserver -w
grep -q "Kept=1" "$settings" || e2e_fail "installing again lost the settings"

e2e_log "silent uninstall"
# The user's own library, left where the installed copy reads it first.
printf 'mine\r\n' >"$(unix "$appdata\\jovedit")/Allperemen.txt"
wine "$installed/uninstall.exe" /S
wineserver -w
for _ in $(seq 100); do [ -e "$installed" ] || break; sleep 0.1; done
[ -e "$installed" ] && e2e_fail "the uninstaller left $installed: $(ls -A "$installed")"
registry_has "$uninstall_key" DisplayName && e2e_fail "the uninstall entry stayed"
registry_has 'HKCU\Software\Classes\.map\OpenWithProgids' jovedit.map && e2e_fail "Open with stayed"
[ -e "$link" ] && e2e_fail "the Start menu entry stayed"
grep -q "Kept=1" "$settings" || e2e_fail "the uninstaller took the user's settings"
[ -f "$(unix "$appdata\\jovedit")/Allperemen.txt" ] || e2e_fail "the uninstaller took the user's own library"

e2e_log "silent install and uninstall for every user"
wine "$setup" /S /ALLUSERS
wineserver -w
everyone=$(unix "$(windows_variable ProgramW6432)\\jovedit")
[ -f "$everyone/jovedit.exe" ] || e2e_fail "no jovedit.exe in $everyone"
machine_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\jovedit'
registry_has "$machine_key" DisplayName || e2e_fail "no uninstall entry for every user"
registry_has "$uninstall_key" DisplayName && e2e_fail "an install for every user made this user's entry"
wine "$everyone/uninstall.exe" /S
wineserver -w
for _ in $(seq 100); do [ -e "$everyone" ] || break; sleep 0.1; done
[ -e "$everyone" ] && e2e_fail "the uninstaller left $everyone"
registry_has "$machine_key" DisplayName && e2e_fail "the uninstall entry for every user stayed"

e2e_log "installed to a folder of the author's"
own='C:\Tools\jov edit'
# The installer takes the folder unquoted, last, blanks and all, as
# Windows' own command line hands it over; wine would quote it.
wine cmd /c "$(winepath -w "$setup") /S /CURRENTUSER /D=$own" >"$WORK/setup.log" 2>&1 ||
  e2e_fail "the install to $own failed: $(cat "$WORK/setup.log")"
wineserver -w
mine=$(unix "$own")
[ -f "$mine/jovedit.exe" ] || e2e_fail "no jovedit.exe in $mine"
[ -f "$mine/installed.txt" ] || e2e_fail "the installer marked no copy in $mine"
install_location() {
  wine reg query "$uninstall_key" /v InstallLocation 2>/dev/null | tr -d '\r' | sed -n 's/.*REG_SZ *//p'
}
apps_entries() {  # the entries among the system's apps that name the program
  wine reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s 2>/dev/null |
    grep -c 'DisplayName.*JOV Mission Code Editor' || true
}
open_with() {
  wine reg query 'HKCU\Software\Classes\jovedit.map\shell\open\command' /ve 2>/dev/null | tr -d '\r'
}
[ "$(install_location)" = "$own" ] || e2e_fail "the apps entry names '$(install_location)', not '$own'"

e2e_log "installed again, the folder not named: the same folder, one entry"
touch -d 2001-01-01 "$mine/jovedit.exe"
wine "$setup" /S /CURRENTUSER
wineserver -w
[ -e "$installed/jovedit.exe" ] && e2e_fail "the second install made another copy in $installed"
[ "$(stat -c %Y "$mine/jovedit.exe")" -gt "$(date -d 2001-01-02 +%s)" ] ||
  e2e_fail "the second install did not replace the program in $mine"
[ "$(install_location)" = "$own" ] || e2e_fail "the apps entry names '$(install_location)', not '$own'"
[ "$(apps_entries)" = 1 ] || e2e_fail "$(apps_entries) entries among the apps name the program"
grep -qF "$own\jovedit.exe" <<<"$(open_with)" || e2e_fail "Open with starts another copy: $(open_with)"

e2e_log "another copy's uninstaller leaves this copy and its entries alone"
cp -r "$mine" "$WORK/other copy"
wine "$WORK/other copy/uninstall.exe" /S
wineserver -w
for _ in $(seq 100); do [ -e "$WORK/other copy/jovedit.exe" ] || break; sleep 0.1; done
[ -e "$WORK/other copy/jovedit.exe" ] && e2e_fail "the other copy's uninstaller left its own program"
[ -f "$mine/jovedit.exe" ] && [ -f "$mine/Qt6Core.dll" ] && [ -f "$mine/installed.txt" ] ||
  e2e_fail "another copy's uninstaller took files of $mine"
[ "$(install_location)" = "$own" ] || e2e_fail "another copy's uninstaller took the apps entry"
grep -qF "$own\jovedit.exe" <<<"$(open_with)" || e2e_fail "another copy's uninstaller took Open with"
[ -f "$link" ] || e2e_fail "another copy's uninstaller took the Start menu entry"

e2e_log "installed while the program runs"
(cd "$WORK" && exec env -u QT_QPA_PLATFORM -u QT_QPA_PLATFORMTHEME wine "$mine/jovedit.exe") \
  >"$WORK/app.log" 2>&1 &
APP_PID=$!
MAIN=$(e2e_wait_main) || e2e_fail "the installed program showed no window"
cp "$mine/jovedit.exe" "$WORK/running.exe"
touch -d 2001-01-01 "$mine/jovedit.exe"
replaced() { [ "$(stat -c %Y "$mine/jovedit.exe")" -gt "$(date -d 2001-01-02 +%s)" ]; }
# Silent, it cannot ask: it ends with nothing changed.
status=0
wine "$setup" /S /CURRENTUSER || status=$?
[ "$status" = 3 ] || e2e_fail "a silent install over the running program ended with $status"
cmp -s "$mine/jovedit.exe" "$WORK/running.exe" && ! replaced ||
  e2e_fail "a silent install replaced the running program"
kill -0 "$APP_PID" 2>/dev/null || e2e_fail "the running program ended"
# Shown, it asks for the program to be closed, and goes on once it is.
(wine "$setup" /CURRENTUSER >"$WORK/setup.log" 2>&1) &
setup_pid=$!
# The installer's windows: its pages, and the boxes it asks in, titled
# "JOV Mission Code Editor Setup" with a blank after it or none.
setup_window() {  # IDS TO PASS OVER...
  local deadline=$((SECONDS + E2E_WAIT)) w known skip
  while ((SECONDS < deadline)); do
    for w in $(e2e_windows_titled "JOV Mission Code Editor Setup ") \
      $(e2e_windows_titled "JOV Mission Code Editor Setup"); do
      skip=0
      for known in "$@"; do [ "$w" = "$known" ] && skip=1; done
      ((skip)) || { echo "$w"; return 0; }
    done
    sleep 0.1
  done
  e2e_fail "no window of the installer appeared within ${E2E_WAIT} s"
}
page=$(setup_window)
e2e_key "$page" Return  # I Agree
sleep 0.5
e2e_key "$page" Return  # Install, in the folder it proposes
question=$(setup_window "$page")
[ -n "$(e2e_windows_titled "$MAIN_TITLE")" ] || e2e_fail "the installer asked with no program running"
# The box keeps Wine's foreground, so no key reaches the editor: it is
# closed as its window's close button closes it.
wine taskkill /im jovedit.exe >/dev/null 2>&1
e2e_wait_exit
rm "$mine/installed.txt"
e2e_key "$question" Return  # Retry
for ((i = 0; i < E2E_WAIT * 10; i++)); do replaced && break; sleep 0.1; done
replaced || e2e_fail "the install did not go on after Retry"
# The marker is written after the program's files, the entries after it.
for ((i = 0; i < E2E_WAIT * 10; i++)); do [ -f "$mine/installed.txt" ] && break; sleep 0.1; done
sleep 1
e2e_key "$page" Return  # Close
for ((i = 0; i < E2E_WAIT * 10; i++)); do kill -0 "$setup_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$setup_pid" 2>/dev/null && e2e_fail "the installer did not end once the program was closed"
wait "$setup_pid" || e2e_fail "the installer failed once the program was closed"
[ -f "$mine/jovedit.exe" ] && [ -f "$mine/installed.txt" ] || e2e_fail "the install after Retry left no program"
[ "$(apps_entries)" = 1 ] || e2e_fail "$(apps_entries) entries among the apps name the program"
wine "$mine/uninstall.exe" /S
wineserver -w

e2e_log "the portable zip"
unzip -q "$zip" -d "$WORK/zip"
portable=$(echo "$WORK"/zip/jovedit-*-windows-x64)
before=$(cat "$settings")
(cd "$WORK" && exec env -u QT_QPA_PLATFORM -u QT_QPA_PLATFORMTHEME wine "$portable/jovedit.exe") \
  >"$WORK/app.log" 2>&1 &
APP_PID=$!
MAIN=$(e2e_wait_main) || e2e_fail "the portable program showed no window"
e2e_key "$MAIN" ctrl+F12
e2e_wait_exit
[ -f "$portable/jovedit.INI" ] || e2e_fail "the portable copy wrote no settings beside itself"
[ "$(cat "$settings")" = "$before" ] || e2e_fail "the portable copy wrote the installed copy's settings"
# Wine's server writes the prefix's registry as it ends: the scenario's
# folder is removed only after that.
wineserver -w
e2e_pass
