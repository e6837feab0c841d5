; The Windows installer of jovedit, made by scripts/windows-zip.sh with
; Debian's makensis:
;
;   makensis -DVERSION=0.1 -DSOURCE=<folder> -DICON=<jovedit.ico>
;            -DOUTFILE=<installer.exe> -DFILES=<files.nsh> jovedit.nsi
;
; SOURCE holds what the program needs (the zip's folder without its
; README); FILES deletes each of those files again, for the uninstaller. Per
; user by default, into the user's own programs folder and without
; administrator rights; for every user when run elevated (or with /ALLUSERS;
; /CURRENTUSER forces the first). /S installs and uninstalls silently. The
; user's settings, own library and scheme and recovery records are in the
; user's folders: neither an upgrade nor the uninstaller touches them.
;
; One copy a context: an install where the apps list already names a copy
; proposes that copy's folder; installed elsewhere all the same (/D=, or
; another folder chosen), it first takes the older copy away, so that the
; one entry names the one copy. The uninstaller takes away only what names
; its own folder. An install over a copy that runs asks the author to close
; it, as Windows lets no running program's files be replaced.
;
; The marker that makes a copy an installed one (installed.txt beside
; jovedit.exe, which the program looks for: ProgramFiles::kInstalledMarker)
; is written here, by the installer, and nowhere else.

Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh

!define PRODUCT "JOV Mission Code Editor"
!define MARKER "installed.txt"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\jovedit"
!define PROGID "jovedit.map"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
BrandingText "jovedit ${VERSION}"
!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"

VIProductVersion "${VERSION}.0.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "${PRODUCT} installer"
VIAddVersionKey "LegalCopyright" "Free software under the GNU General Public License, version 3 or later"

!insertmacro MUI_PAGE_LICENSE "${SOURCE}\LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Var AllUsers
Var Earlier  ; the folder of the copy the apps list names, if any

Function .onInit
  StrCpy $AllUsers 0
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/ALLUSERS" $1
  ${IfNot} ${Errors}
    StrCpy $AllUsers 1
  ${Else}
    ClearErrors
    ${GetOptions} $0 "/CURRENTUSER" $1
    ${If} ${Errors}
      ; Elevated, the installer is for every user.
      UserInfo::GetAccountType
      Pop $1
      ${If} $1 == "Admin"
        StrCpy $AllUsers 1
      ${EndIf}
    ${EndIf}
  ${EndIf}
  ${If} $AllUsers == 1
    SetShellVarContext all
    SetRegView 64
  ${Else}
    SetShellVarContext current
  ${EndIf}
  ; The folder of the copy the apps list names, where there is one.
  ReadRegStr $Earlier SHCTX "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $Earlier != ""
  ${AndIfNot} ${FileExists} "$Earlier\jovedit.exe"
    StrCpy $Earlier ""
  ${EndIf}
  ${If} $INSTDIR == ""
    ${If} $Earlier != ""
      StrCpy $INSTDIR $Earlier
    ${ElseIf} $AllUsers == 1
      StrCpy $INSTDIR "$PROGRAMFILES64\jovedit"
    ${Else}
      StrCpy $INSTDIR "$LOCALAPPDATA\Programs\jovedit"
    ${EndIf}
  ${EndIf}
FunctionEnd

; Whether the copy in FOLDER (on the stack) runs: Windows keeps a running
; program's file from being written, and an install would stop at the first
; of its files. Leaves 1 or 0 on the stack.
Function CopyRuns
  Exch $0
  Push $1
  StrCpy $1 0
  ${If} ${FileExists} "$0\jovedit.exe"
    ClearErrors
    FileOpen $0 "$0\jovedit.exe" a
    ${If} ${Errors}
      StrCpy $1 1
    ${Else}
      FileClose $0
    ${EndIf}
  ${EndIf}
  StrCpy $0 $1
  Pop $1
  Exch $0
FunctionEnd

; Asks the author to close the copy in FOLDER while it runs; Cancel (and a
; silent install, which cannot ask) ends the install with nothing changed.
Function CloseRunningCopy
  Exch $2
  Push $0
  ${Do}
    Push $2
    Call CopyRuns
    Pop $0
    ${If} $0 == 0
      ${Break}
    ${EndIf}
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
      "${PRODUCT} is running from $2, and its files cannot be replaced while it runs.$\r$\n$\r$\nSave your missions and close every window titled $\"${PRODUCT}$\", then choose Retry. Cancel stops the installation and changes nothing." \
      /SD IDCANCEL IDRETRY again
    SetErrorLevel 3
    Quit
    again:
  ${Loop}
  Pop $0
  Pop $2
FunctionEnd

Section "jovedit"
  Push $INSTDIR
  Call CloseRunningCopy
  ; A copy elsewhere goes first: the apps list and "Open with" name one.
  ${If} $Earlier != ""
  ${AndIf} $Earlier != $INSTDIR
    Push $Earlier
    Call CloseRunningCopy
    ${If} ${FileExists} "$Earlier\uninstall.exe"
      ExecWait '"$Earlier\uninstall.exe" /S _?=$Earlier'
      Delete "$Earlier\uninstall.exe"
      RMDir "$Earlier"
    ${EndIf}
  ${EndIf}
  SetOutPath "$INSTDIR"
  File /r "${SOURCE}\*"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  FileOpen $0 "$INSTDIR\${MARKER}" w
  FileWrite $0 "This copy of jovedit was installed: it keeps its settings in$\r$\n"
  FileWrite $0 "%APPDATA%\jovedit\jovedit.INI, and your own Allperemen.txt and C.hgl in$\r$\n"
  FileWrite $0 "%APPDATA%\jovedit go before the ones in this folder. Without this file it$\r$\n"
  FileWrite $0 "would keep everything beside itself, as the portable zip does.$\r$\n"
  FileClose $0
  CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\jovedit.exe" "" "$INSTDIR\jovedit.exe" 0

  ; Listed among the system's apps, with its name, version and icon.
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\jovedit.exe,0"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "The jovedit developers"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" $0

  ; Among the programs that open missions ("Open with"); whatever opens
  ; them by default stays their default.
  WriteRegStr SHCTX "Software\Classes\${PROGID}" "" "JOV mission"
  WriteRegStr SHCTX "Software\Classes\${PROGID}\DefaultIcon" "" "$INSTDIR\jovedit.exe,0"
  WriteRegStr SHCTX "Software\Classes\${PROGID}\shell\open\command" "" '"$INSTDIR\jovedit.exe" "%1"'
  WriteRegStr SHCTX "Software\Classes\.map\OpenWithProgids" "${PROGID}" ""
  WriteRegStr SHCTX "Software\Classes\Applications\jovedit.exe" "FriendlyAppName" "${PRODUCT}"
  WriteRegStr SHCTX "Software\Classes\Applications\jovedit.exe\SupportedTypes" ".map" ""
  WriteRegStr SHCTX "Software\Classes\Applications\jovedit.exe\shell\open\command" "" '"$INSTDIR\jovedit.exe" "%1"'
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd

Function un.onInit
  ; Installed for this user when this user's entry names this folder.
  SetShellVarContext current
  ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 != $INSTDIR
    SetShellVarContext all
    SetRegView 64
  ${EndIf}
FunctionEnd

Section "Uninstall"
  ; The program's own files, each by name: a folder chosen for it may hold
  ; others.
  !include "${FILES}"
  Delete "$INSTDIR\${MARKER}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"

  ; The entries are this copy's only where they name its folder: another
  ; copy, installed since, owns them otherwise.
  ReadRegStr $0 SHCTX "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 == $INSTDIR
    Delete "$SMPROGRAMS\${PRODUCT}.lnk"
    DeleteRegKey SHCTX "${UNINSTALL_KEY}"
  ${EndIf}
  StrCpy $1 '"$INSTDIR\jovedit.exe" "%1"'
  ReadRegStr $0 SHCTX "Software\Classes\${PROGID}\shell\open\command" ""
  ${If} $0 == $1
    DeleteRegKey SHCTX "Software\Classes\${PROGID}"
    DeleteRegValue SHCTX "Software\Classes\.map\OpenWithProgids" "${PROGID}"
    DeleteRegKey /ifempty SHCTX "Software\Classes\.map\OpenWithProgids"
    DeleteRegKey /ifempty SHCTX "Software\Classes\.map"
  ${EndIf}
  ReadRegStr $0 SHCTX "Software\Classes\Applications\jovedit.exe\shell\open\command" ""
  ${If} $0 == $1
    DeleteRegKey SHCTX "Software\Classes\Applications\jovedit.exe"
  ${EndIf}
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd
