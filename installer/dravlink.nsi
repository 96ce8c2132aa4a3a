; Per-user installer of Dravlink: no administrator rights, everything under the
; current user's profile and HKEY_CURRENT_USER.
; makensis -DVERSION=x.y.z -DDIST=<program folder> -DOUTFILE=<setup.exe> -DICON=<icon>
; The programs are 32-bit, and so is their installer: both run on 32- and 64-bit Windows.
Target x86-unicode
RequestExecutionLevel user
SetCompressor /SOLID lzma

!include MUI2.nsh
!include FileFunc.nsh
!include LogicLib.nsh
!include Sections.nsh

!define PRODUCT "Dravlink"
!define PUBLISHER "Korvanet"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Dravlink"
; The Telecom component's class and ProgID, as telecom.dll registers them.
!define TELECOM_PROGID "KVC.TelecomX2"
!define TELECOM_CLSID "{F9C835FE-F957-4745-A206-A44EE27163CB}"
!define CLASSES "Software\Classes"
!define GUIDE_SHORTCUT "$SMPROGRAMS\Dravlink - Руководство оператора.lnk"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Dravlink"
BrandingText "${PRODUCT} ${VERSION}"
VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1049 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1049 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1049 "FileDescription" "Установка ${PRODUCT}"
VIAddVersionKey /LANG=1049 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1049 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1049 "LegalCopyright" "(c) ${PUBLISHER}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\dravlink.exe"

!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Russian"

Section "Dravlink" SecProgram
  SectionIn RO
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  File "${DIST}/dravlink.exe"
  File "${DIST}/dravpush_pc.exe"
  File "${DIST}/sqlite_dll.dll"
  File "${DIST}/KorvanetFMT.db"
  File "${DIST}/telecom.dll"
  File "${DIST}/dravlink-guide.html"

  ; The component for this user only: HKCU\Software\Classes is what
  ; CLSIDFromProgID and CoCreateInstance look at first.
  WriteRegStr HKCU "${CLASSES}\${TELECOM_PROGID}" "" "Telecom link component"
  WriteRegStr HKCU "${CLASSES}\${TELECOM_PROGID}\CLSID" "" "${TELECOM_CLSID}"
  WriteRegStr HKCU "${CLASSES}\CLSID\${TELECOM_CLSID}" "" "Telecom link component"
  WriteRegStr HKCU "${CLASSES}\CLSID\${TELECOM_CLSID}\InprocServer32" "" "$INSTDIR\telecom.dll"
  WriteRegStr HKCU "${CLASSES}\CLSID\${TELECOM_CLSID}\InprocServer32" "ThreadingModel" "Apartment"
  WriteRegStr HKCU "${CLASSES}\CLSID\${TELECOM_CLSID}\ProgID" "" "${TELECOM_PROGID}"

  CreateShortCut "$SMPROGRAMS\Dravlink.lnk" "$INSTDIR\dravlink.exe"
  ; The guide opens in the browser registered for HTML files.
  CreateShortCut "${GUIDE_SHORTCUT}" "$INSTDIR\dravlink-guide.html"
  WriteUninstaller "$INSTDIR\uninstall.exe"
SectionEnd

Section /o "Симулятор терминала (для обучения)" SecSimulator
  SetOutPath "$INSTDIR"
  File "${DIST}/termsim.exe"
SectionEnd

; The entry under the user's installed programs, written last so that its size
; counts everything the chosen components put there.
Section "-Uninstall entry"
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\dravlink.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

LangString DESC_Program ${LANG_RUSSIAN} "Программа обмена данными с терминалом, программа обновления терминала, компонент связи Telecom и руководство оператора."
LangString DESC_Simulator ${LANG_RUSSIAN} "Симулятор терминала сбора данных для обучения без терминала."
!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SecProgram} $(DESC_Program)
  !insertmacro MUI_DESCRIPTION_TEXT ${SecSimulator} $(DESC_Simulator)
!insertmacro MUI_FUNCTION_DESCRIPTION_END

; /Simulator on the command line adds the simulator, also to a silent installation.
Function .onInit
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/Simulator" $1
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${SecSimulator}
  ${EndIf}
FunctionEnd

; Removes what the installer put there and the two settings files beside the
; programs. Projects and directory files live elsewhere or, if somebody put them
; here, keep the folder from being removed.
Section "Uninstall"
  SetShellVarContext current
  Delete "$INSTDIR\dravlink.exe"
  Delete "$INSTDIR\dravpush_pc.exe"
  Delete "$INSTDIR\sqlite_dll.dll"
  Delete "$INSTDIR\KorvanetFMT.db"
  Delete "$INSTDIR\telecom.dll"
  Delete "$INSTDIR\dravlink-guide.html"
  Delete "$INSTDIR\termsim.exe"
  Delete "$INSTDIR\dravlink.ini"
  Delete "$INSTDIR\korvanet.ini"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"

  DeleteRegKey HKCU "${CLASSES}\${TELECOM_PROGID}"
  DeleteRegKey HKCU "${CLASSES}\CLSID\${TELECOM_CLSID}"
  Delete "$SMPROGRAMS\Dravlink.lnk"
  Delete "${GUIDE_SHORTCUT}"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
