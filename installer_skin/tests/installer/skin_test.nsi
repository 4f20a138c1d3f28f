; A 64-bit test installer that loads the x64 build of the skin and walks through its pages:
; welcome (0), agreement (1), install directory (2), ready (3), installing (4) and finish (5).
; It is driven from outside through files in the control folder given as /CONTROL=<folder>:
; on each page it writes "page-<index>" and moves on once "next-<index>" exists. The directory
; page records the answers of Space and Validate in "answers.txt" (UTF-16LE).
; /LANG=<mode> starts the skin in that language mode (0 English, 1 Simplified, 2 Traditional).
; /FAIL=1 makes the installation fail once the test has seen the progress page: the section
; reports it to the skin (page 6, "page-6") and waits for "next-6".
; makensis -DSKIN_DIR=<folder of QuillarbySkin.dll> -DOUT_FILE=<installer.exe> skin_test.nsi

Unicode true
Target amd64-unicode
!addplugindir /amd64-unicode "${SKIN_DIR}"

!include LogicLib.nsh
!include nsDialogs.nsh
!include FileFunc.nsh
!include TextFunc.nsh
!include WordFunc.nsh

Name "Quillarby"
Caption "Quillarby Setup"
OutFile "${OUT_FILE}"
InstallDir "$TEMP\QuillarbySkinTest"
RequestExecutionLevel user
ShowInstDetails hide
SetCompressor zlib

Var Control
Var Dialog
Var AgreementEdit
Var AcceptBox
Var PageIndex
Var LanguageMode
Var Fail

Page custom WelcomeShow
Page custom AgreementShow
Page custom DirectoryShow
Page custom ReadyShow
Page instfiles "" InstallingShow
Page custom FinishShow

; ---------------------------------------------------------------- test control
Function WriteMarker ; $PageIndex
  FileOpen $0 "$Control\page-$PageIndex" w
  FileWrite $0 "$PageIndex"
  FileClose $0
FunctionEnd

Function AdvanceWhenAsked
  ${If} ${FileExists} "$Control\next-$PageIndex"
    ${NSD_KillTimer} AdvanceWhenAsked
    SendMessage $HWNDPARENT 0x408 1 0 ; go to the next page
  ${EndIf}
FunctionEnd

!macro CustomPage INDEX
  nsDialogs::Create 1018
  Pop $Dialog
  StrCpy $PageIndex ${INDEX}
!macroend

!macro ShowCustomPage
  QuillarbySkin::Page $Dialog $PageIndex
  Call WriteMarker
  ${NSD_CreateTimer} AdvanceWhenAsked 150
  nsDialogs::Show
!macroend

; ---------------------------------------------------------------- language functions
Function LanguageChinese
  FileOpen $0 "$Control\language" w
  FileWrite $0 "zh"
  FileClose $0
FunctionEnd

Function LanguageEnglish
  FileOpen $0 "$Control\language" w
  FileWrite $0 "en"
  FileClose $0
FunctionEnd

Function .onInit
  ${GetParameters} $0
  ${GetOptions} $0 "/CONTROL=" $Control
  ${GetOptions} $0 "/LANG=" $LanguageMode
  ${GetOptions} $0 "/FAIL=" $Fail
  ${If} $LanguageMode == ""
    StrCpy $LanguageMode 0
  ${EndIf}
FunctionEnd

Function .onGUIInit
  GetFunctionAddress $1 LanguageChinese
  GetFunctionAddress $2 LanguageEnglish
  QuillarbySkin::Init $LanguageMode $1 $2 "1.4.0"
FunctionEnd

; ---------------------------------------------------------------- pages
Function WelcomeShow
  !insertmacro CustomPage 0
  !insertmacro ShowCustomPage
FunctionEnd

Function AgreementShow
  !insertmacro CustomPage 1
  nsDialogs::CreateControl EDIT ${DEFAULT_STYLES}|${WS_VSCROLL}|${ES_MULTILINE}|${ES_READONLY}|${ES_AUTOVSCROLL} 0 0 0 10u 10u ""
  Pop $AgreementEdit
  QuillarbySkin::Control $AgreementEdit 32 60 536 270 12
  QuillarbySkin::License $AgreementEdit 1033
  ${NSD_CreateCheckbox} 0 0 10u 10u "I accept the agreement"
  Pop $AcceptBox
  QuillarbySkin::Control $AcceptBox 32 344 536 24 13
  ${NSD_Check} $AcceptBox
  !insertmacro ShowCustomPage
FunctionEnd

Function RecordAnswers ; $R0 = text file handle
  ; Space and Validate for every path listed in paths.txt ("<required KiB>|<path>" per line).
  FileOpen $R1 "$Control\paths.txt" r
  ${Do}
    FileRead $R1 $R2
    ${If} ${Errors}
      ${Break}
    ${EndIf}
    ${TrimNewLines} $R2 $R2
    ${WordFind} $R2 "|" "+1" $R3 ; required size
    ${WordFind} $R2 "|" "+2" $R4 ; path
    QuillarbySkin::Space $R4
    Pop $R5
    QuillarbySkin::Validate $R4 $R3
    Pop $R6
    FileWriteUTF16LE $R0 "$R4|$R3|$R5|$R6$\r$\n"
  ${Loop}
  FileClose $R1
FunctionEnd

Function DirectoryShow
  !insertmacro CustomPage 2
  ${NSD_CreateText} 0 0 10u 10u "$INSTDIR"
  Pop $0
  QuillarbySkin::Control $0 32 150 536 30 13
  FileOpen $R0 "$Control\answers.txt" w
  Call RecordAnswers
  FileClose $R0
  QuillarbySkin::Space "$TEMP"
  Pop $1
  ${NSD_CreateLabel} 0 0 10u 10u "Free space: $1"
  Pop $0
  QuillarbySkin::Control $0 32 190 536 24 12
  ; A script button skinned twice: the last kind (primary) holds.
  ${NSD_CreateButton} 0 0 10u 10u "Browse"
  Pop $0
  QuillarbySkin::Control $0 32 230 112 40 14
  QuillarbySkin::Button $0 0
  QuillarbySkin::Button $0 1
  ; A ticked radio button and a mono-spaced label.
  ${NSD_CreateRadioButton} 0 0 10u 10u "Portable installation"
  Pop $0
  ${NSD_Check} $0
  QuillarbySkin::Control $0 32 290 300 24 13
  ${NSD_CreateLabel} 0 0 10u 10u "C:\Quillarby"
  Pop $0
  QuillarbySkin::Control $0 32 330 300 24 12
  QuillarbySkin::Font $0 12 1
  QuillarbySkin::Redraw $Dialog 0
  QuillarbySkin::Redraw $Dialog 1
  !insertmacro ShowCustomPage
FunctionEnd

Function ReadyShow
  !insertmacro CustomPage 3
  ${NSD_CreateLabel} 0 0 10u 10u "Ready to install Quillarby"
  Pop $0
  QuillarbySkin::Control $0 32 70 536 30 15
  !insertmacro ShowCustomPage
FunctionEnd

Function InstallingShow
  FindWindow $Dialog "#32770" "" $HWNDPARENT
  StrCpy $PageIndex 4
  ; The skin shows the page's list view 1017 when the installation fails; the classic interface
  ; keeps its log in 1016, so this script adds a bordered stand-in list with that id.
  System::Call 'user32::CreateWindowExW(i 0, w "SysListView32", w "", i 0x40804001, i 0, i 0, i 10, i 10, p $Dialog, p 1017, p 0, p 0) p .r0'
  QuillarbySkin::Page $Dialog 4
  ; The classic interface's progress page carries the installer icon; this script shows none.
  GetDlgItem $0 $Dialog 1031
  ShowWindow $0 ${SW_HIDE}
FunctionEnd

Function FinishShow
  !insertmacro CustomPage 5
  !insertmacro ShowCustomPage
FunctionEnd

; The installer counts executed instructions for its progress bar; the padding before and after
; the wait keeps the bar part-way while the test looks at the page.
!macro Pad10
  Nop
  Nop
  Nop
  Nop
  Nop
  Nop
  Nop
  Nop
  Nop
  Nop
!macroend
!macro Pad100
  !insertmacro Pad10
  !insertmacro Pad10
  !insertmacro Pad10
  !insertmacro Pad10
  !insertmacro Pad10
  !insertmacro Pad10
  !insertmacro Pad10
  !insertmacro Pad10
  !insertmacro Pad10
  !insertmacro Pad10
!macroend

Section "Quillarby"
  SetAutoClose true
  DetailPrint "Installing files and runtime"
  !insertmacro Pad100
  Call WriteMarker
  StrCpy $1 0
  ${Do}
    ${If} ${FileExists} "$Control\next-4"
      ${Break}
    ${EndIf}
    Sleep 100
    IntOp $1 $1 + 1
  ${LoopUntil} $1 >= 600
  ${If} $Fail == 1
    DetailPrint "Could not write the runtime files"
    QuillarbySkin::Error
    StrCpy $PageIndex 6
    Call WriteMarker
    StrCpy $1 0
    ${Do}
      ${If} ${FileExists} "$Control\next-6"
        ${Break}
      ${EndIf}
      Sleep 100
      IntOp $1 $1 + 1
    ${LoopUntil} $1 >= 600
    Quit
  ${EndIf}
  !insertmacro Pad100
  !insertmacro Pad100
  !insertmacro Pad100
SectionEnd
