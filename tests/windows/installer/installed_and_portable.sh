#!/usr/bin/env bash
# The installer and the zip under Wine, in a fresh Wine prefix, as a Windows
# user meets them: a silent install for this user (under Wine every user is
# an administrator, so /CURRENTUSER stands for a user who is not); the Start menu entry, the
# entry among the system's apps and "Open with" for missions; the installed
# program started from its Start menu entry writes its settings in the
# profile and nothing beside itself; installing again keeps the settings;
# a silent uninstall takes the program and its entries and leaves the
# user's settings and own library; an install for every user and its
# uninstall; the unzipped portable copy keeps everything beside itself.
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
e2e_pass
