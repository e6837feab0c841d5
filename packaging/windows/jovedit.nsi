; The Windows installer of jovedit, made by scripts/windows-zip.sh with
; Debian's makensis:
;
;   makensis -DVERSION=0.1 -DSOURCE=<folder> -DICON=<jovedit.ico>
;            -DOUTFILE=<installer.exe> -DFILES=<files.nsh> jovedit.nsi
;
; SOURCE holds what the program needs (the zip's folder without its
; portable marker); FILES deletes each of those files again, for the
; uninstaller. Per user by default, into the user's own programs folder and
; without administrator rights; for every user when run elevated (or with
; /ALLUSERS; /CURRENTUSER forces the first). /S installs and uninstalls
; silently. The user's settings, own library and scheme and recovery records
; are in the user's folders: neither an upgrade nor the uninstaller touches
; them.

Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh

!define PRODUCT "JOV Mission Code Editor"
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
    ${If} $INSTDIR == ""
      StrCpy $INSTDIR "$PROGRAMFILES64\jovedit"
    ${EndIf}
  ${Else}
    SetShellVarContext current
    ${If} $INSTDIR == ""
      StrCpy $INSTDIR "$LOCALAPPDATA\Programs\jovedit"
    ${EndIf}
  ${EndIf}
FunctionEnd

Section "jovedit"
  SetOutPath "$INSTDIR"
  File /r "${SOURCE}\*"
  WriteUninstaller "$INSTDIR\uninstall.exe"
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
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  ; The program's own files, each by name: a folder chosen for it may hold
  ; others.
  !include "${FILES}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"

  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
  DeleteRegKey SHCTX "Software\Classes\${PROGID}"
  DeleteRegValue SHCTX "Software\Classes\.map\OpenWithProgids" "${PROGID}"
  DeleteRegKey /ifempty SHCTX "Software\Classes\.map\OpenWithProgids"
  DeleteRegKey /ifempty SHCTX "Software\Classes\.map"
  DeleteRegKey SHCTX "Software\Classes\Applications\jovedit.exe"
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd
