; Per-user installer of Dravlink: no administrator rights, everything under the
; current user's profile and HKEY_CURRENT_USER.
; makensis -DVERSION=x.y.z -DDIST=<program folder> -DOUTFILE=<setup.exe> -DICON=<icon> [-DTARGET=...]
; The installer is of its programs' architecture: the shipped 32-bit programs' runs on 32-
; and 64-bit Windows; the 64-bit build's (-DTARGET=amd64-unicode) on 64-bit Windows only.
!ifndef TARGET
  !define TARGET x86-unicode
!endif
Target ${TARGET}
RequestExecutionLevel user
SetCompressor /SOLID lzma

; The build's signing command (-DSIGN=...) signs the uninstaller and the installer as
; they are written; it signs nothing when the build has no certificate.
!ifdef SIGN
  !uninstfinalize '${SIGN} "%1"' = 0
  !finalize '${SIGN} "%1"' = 0
!endif

!include MUI2.nsh
!include FileFunc.nsh
!include LogicLib.nsh
!include Sections.nsh
!include x64.nsh

!define PRODUCT "Dravlink"
!define PUBLISHER "Korvanet"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Dravlink"
; The Telecom component's class and ProgID, as telecom.dll registers them.
!define TELECOM_PROGID "KVC.TelecomX2"
!define TELECOM_CLSID "{F9C835FE-F957-4745-A206-A44EE27163CB}"
!define CLASSES "Software\Classes"
; A component's class lives in the registry view of its own architecture (32-bit:
; WOW6432Node on 64-bit Windows); the ProgID keys are shared between the views.
!if ${NSIS_PTR_SIZE} > 4
  !define COMPONENT_VIEW 64
!else
  !define COMPONENT_VIEW 32
!endif
; The file type of projects, opened by dravlink.exe.
!define PROJECT_EXTENSION ".kvc"
!define PROJECT_TYPE "Dravlink.Project"
!define GUIDE_SHORTCUT "$SMPROGRAMS\Dravlink - Руководство оператора.lnk"

Var OtherClass          ; the class of another component that holds the ProgID
Var OtherServer         ; its file
Var OtherComponent      ; what the installer says about it; empty when there is none
Var TelecomDescription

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

!define MUI_PAGE_CUSTOMFUNCTION_SHOW ShowOtherComponent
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
  File "${DIST}/dravlink-guide.html"

  ; Projects open in the loader window on a double-click, for this user.
  WriteRegStr HKCU "${CLASSES}\${PROJECT_EXTENSION}" "" "${PROJECT_TYPE}"
  WriteRegStr HKCU "${CLASSES}\${PROJECT_TYPE}" "" "Проект Dravlink"
  WriteRegStr HKCU "${CLASSES}\${PROJECT_TYPE}\DefaultIcon" "" "$INSTDIR\dravlink.exe,0"
  WriteRegStr HKCU "${CLASSES}\${PROJECT_TYPE}\shell\open\command" "" '"$INSTDIR\dravlink.exe" "%1"'
  ; SHCNE_ASSOCCHANGED: Explorer shows the new file type at once.
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'

  CreateShortCut "$SMPROGRAMS\Dravlink.lnk" "$INSTDIR\dravlink.exe"
  ; The guide opens in the browser registered for HTML files.
  CreateShortCut "${GUIDE_SHORTCUT}" "$INSTDIR\dravlink-guide.html"
  WriteUninstaller "$INSTDIR\uninstall.exe"
SectionEnd

; Our component, for this user only: HKCU\Software\Classes is what CLSIDFromProgID
; and CoCreateInstance look at first. Offered only while no other class holds the
; ProgID (.onInit): the terminal vendor's component must stay the one that is used.
Section "Компонент связи Dravlink (протокол Dravlink, тренажёр)" SecTelecom
  SetOutPath "$INSTDIR"
  File "${DIST}/telecom.dll"
  SetRegView ${COMPONENT_VIEW}
  WriteRegStr HKCU "${CLASSES}\${TELECOM_PROGID}" "" "Telecom link component"
  WriteRegStr HKCU "${CLASSES}\${TELECOM_PROGID}\CLSID" "" "${TELECOM_CLSID}"
  WriteRegStr HKCU "${CLASSES}\CLSID\${TELECOM_CLSID}" "" "Telecom link component"
  WriteRegStr HKCU "${CLASSES}\CLSID\${TELECOM_CLSID}\InprocServer32" "" "$INSTDIR\telecom.dll"
  WriteRegStr HKCU "${CLASSES}\CLSID\${TELECOM_CLSID}\InprocServer32" "ThreadingModel" "Apartment"
  WriteRegStr HKCU "${CLASSES}\CLSID\${TELECOM_CLSID}\ProgID" "" "${TELECOM_PROGID}"
  SetRegView default
SectionEnd

Section /o "Симулятор терминала (для обучения)" SecSimulator
  SetOutPath "$INSTDIR"
  File "${DIST}/termsim.exe"
SectionEnd

; Our class always, in both views (an installation of the other architecture may have
; left it); the user's ProgID only while it still names our class. The installer and
; the uninstaller each need their own copy.
!macro RemoveOurComponentFunction PREFIX
  Function ${PREFIX}RemoveOurComponent
    SetRegView ${COMPONENT_VIEW}
    ReadRegStr $0 HKCU "${CLASSES}\${TELECOM_PROGID}\CLSID" ""
    ${If} $0 == "${TELECOM_CLSID}"
      DeleteRegKey HKCU "${CLASSES}\${TELECOM_PROGID}"
    ${EndIf}
    SetRegView 32
    DeleteRegKey HKCU "${CLASSES}\CLSID\${TELECOM_CLSID}"
    !if ${NSIS_PTR_SIZE} > 4
      SetRegView 64
      DeleteRegKey HKCU "${CLASSES}\CLSID\${TELECOM_CLSID}"
    !else
      ${If} ${RunningX64}
        SetRegView 64
        DeleteRegKey HKCU "${CLASSES}\CLSID\${TELECOM_CLSID}"
      ${EndIf}
    !endif
    SetRegView default
  FunctionEnd
!macroend
!insertmacro RemoveOurComponentFunction ""
!insertmacro RemoveOurComponentFunction "un."

; Without our component, an earlier installation's registration of it must not hide
; the other component for this user, nor point at a file that is gone.
Section "-Earlier component"
  ${IfNot} ${SectionIsSelected} ${SecTelecom}
    Call RemoveOurComponent
    Delete "$INSTDIR\telecom.dll"
    ${If} $OtherComponent != ""
      DetailPrint "$OtherComponent Его класс: $OtherClass. Компонент связи Dravlink не установлен."
    ${EndIf}
  ${EndIf}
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

LangString DESC_Program ${LANG_RUSSIAN} "Программа обмена данными с терминалом, программа обновления терминала и руководство оператора."
LangString DESC_Simulator ${LANG_RUSSIAN} "Симулятор терминала сбора данных для обучения без терминала."
!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SecProgram} $(DESC_Program)
  !insertmacro MUI_DESCRIPTION_TEXT ${SecTelecom} $TelecomDescription
  !insertmacro MUI_DESCRIPTION_TEXT ${SecSimulator} $(DESC_Simulator)
!insertmacro MUI_FUNCTION_DESCRIPTION_END

; Runs FUNCTION for the user's and the machine's classes in one registry view.
!macro InClassesOfView VIEW FUNCTION
  SetRegView ${VIEW}
  SetShellVarContext current
  Call ${FUNCTION}
  SetShellVarContext all
  Call ${FUNCTION}
!macroend

; The same in every view: a 32-bit installer on 64-bit Windows looks into both.
!macro InEveryClassesPlace FUNCTION
  !if ${NSIS_PTR_SIZE} > 4
    !insertmacro InClassesOfView 64 ${FUNCTION}
  !else
    ${If} ${RunningX64}
      !insertmacro InClassesOfView 64 ${FUNCTION}
    ${EndIf}
  !endif
  !insertmacro InClassesOfView 32 ${FUNCTION}
  SetRegView default
  SetShellVarContext current
!macroend

; The class that the ProgID names in SHCTX, by its CLSID or through a versioned
; ProgID (CurVer), when it is not ours.
Function OtherClassHere
  ${If} $OtherClass != ""
    Return
  ${EndIf}
  ReadRegStr $R0 SHCTX "${CLASSES}\${TELECOM_PROGID}\CLSID" ""
  ${If} $R0 == ""
    ReadRegStr $R1 SHCTX "${CLASSES}\${TELECOM_PROGID}\CurVer" ""
    ${If} $R1 != ""
      ReadRegStr $R0 SHCTX "${CLASSES}\$R1\CLSID" ""
      ${If} $R0 == ""
        StrCpy $R0 $R1
      ${EndIf}
    ${EndIf}
  ${EndIf}
  ; StrCmp, and so ==, ignores case, as the registry does.
  ${If} $R0 != ""
  ${AndIf} $R0 != "${TELECOM_CLSID}"
    StrCpy $OtherClass $R0
  ${EndIf}
FunctionEnd

Function OtherServerHere
  ${If} $OtherServer == ""
    ReadRegStr $OtherServer SHCTX "${CLASSES}\CLSID\$OtherClass\InprocServer32" ""
  ${EndIf}
  ${If} $OtherServer == ""
    ReadRegStr $OtherServer SHCTX "${CLASSES}\CLSID\$OtherClass\LocalServer32" ""
  ${EndIf}
FunctionEnd

Function FindOtherComponent
  StrCpy $OtherClass ""
  StrCpy $OtherServer ""
  StrCpy $OtherComponent ""
  !insertmacro InEveryClassesPlace OtherClassHere
  ${If} $OtherClass == ""
    Return
  ${EndIf}
  !insertmacro InEveryClassesPlace OtherServerHere
  ${If} $OtherServer == ""
    StrCpy $OtherServer "файл не указан в реестре"
  ${EndIf}
  StrCpy $OtherComponent "Уже зарегистрирован другой компонент связи: $OtherServer. Он остаётся на месте."
FunctionEnd

; The page says at once, without a hover over the component, which other one stays.
Function ShowOtherComponent
  ${If} $OtherComponent != ""
    StrCpy $mui.ComponentsPage.DescriptionText.Info $OtherComponent
    EnableWindow $mui.ComponentsPage.DescriptionText 1
    SendMessage $mui.ComponentsPage.DescriptionText ${WM_SETTEXT} 0 "STR:$OtherComponent"
  ${EndIf}
FunctionEnd

; Our component is preselected only when no other is registered; with another one the
; installer says which and leaves it: the choice cannot be ticked.
; /Simulator on the command line adds the simulator, also to a silent installation.
Function .onInit
  Call FindOtherComponent
  ${If} $OtherComponent == ""
    StrCpy $TelecomDescription "Компонент KVC.TelecomX2 для терминалов с протоколом Dravlink и для симулятора терминала. Регистрируется только для этого пользователя."
  ${Else}
    StrCpy $TelecomDescription $OtherComponent
    !insertmacro UnselectSection ${SecTelecom}
    !insertmacro SetSectionFlag ${SecTelecom} ${SF_RO}
  ${EndIf}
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

  Call un.RemoveOurComponent
  ; The file type only while it still opens this installation's program.
  ReadRegStr $0 HKCU "${CLASSES}\${PROJECT_TYPE}\shell\open\command" ""
  ${If} $0 == '"$INSTDIR\dravlink.exe" "%1"'
    DeleteRegKey HKCU "${CLASSES}\${PROJECT_TYPE}"
    ReadRegStr $0 HKCU "${CLASSES}\${PROJECT_EXTENSION}" ""
    ${If} $0 == "${PROJECT_TYPE}"
      DeleteRegValue HKCU "${CLASSES}\${PROJECT_EXTENSION}" ""
      DeleteRegKey /ifempty HKCU "${CLASSES}\${PROJECT_EXTENSION}"
    ${EndIf}
    System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
  ${EndIf}
  Delete "$SMPROGRAMS\Dravlink.lnk"
  Delete "${GUIDE_SHORTCUT}"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
