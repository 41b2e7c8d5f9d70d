; The Windows installer of KVARTON, made by scripts/windows-installer.sh with makensis:
;   makensis -DVERSION=1.0.0.7 -DSTAGE=<the program's folder> -DFILES=<files.nsh> -DOUTFILE=<setup.exe>
;            -DICON=<kvarton.ico> windows-installer.nsi
; It installs for the user who runs it, without administrator rights, into a folder the user can
; write to (the register lives beside the program). An installation over an older one replaces the
; program's files and templates (a template the firm adapted is kept beside the new one as
; <name>.sacuvan-<date>) and never touches baza.db, Opcije.ini or backups\. The uninstaller keeps
; them too, unless "Obriši i bazu podataka" is ticked (or /OBRISIBAZU given with /S).
; For IT: setup.exe /S [/D=folder], and uninstall.exe /S [/OBRISIBAZU].

; A 64-bit installer for the 64-bit program (it runs where the program runs).
Target amd64-unicode
ManifestDPIAware true
; (The manifest asks for the user's own rights, so Windows does not guess by the file's name that
; it is an installer needing an administrator.)
!pragma warning disable 9000
RequestExecutionLevel user
SetCompressor /SOLID lzma

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"

!define NAME "KVARTON"
!define PUBLISHER "Brelix"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\KVARTON"

Name "${NAME} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\KVARTON"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${NAME} ${VERSION}"
VIProductVersion "${VERSION}"
VIAddVersionKey /LANG=0 "ProductName" "${NAME}"
VIAddVersionKey /LANG=0 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=0 "FileDescription" "Instalacija programa ${NAME}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "LegalCopyright" "© ${PUBLISHER}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING

!define MUI_WELCOMEPAGE_TITLE "Instalacija programa ${NAME} ${VERSION}"
!define MUI_WELCOMEPAGE_TEXT "Program se instalira samo za vaš korisnički nalog, bez administratorskih prava, u folder u koji možete da pišete (baza podataka stoji pored programa).$\r$\n$\r$\nAko je ${NAME} već instaliran, zamenjuju se samo datoteke programa i šabloni; baza podataka (baza.db), podešavanja (Opcije.ini) i rezervne kopije (folder backups) ostaju netaknuti. Šablon koji je firma prilagodila čuva se pored novog kao <ime>.sacuvan-<datum>.$\r$\n$\r$\nKliknite na Napred za nastavak."
!insertmacro MUI_PAGE_WELCOME
!define MUI_DIRECTORYPAGE_TEXT_TOP "Izaberite folder programa. Folder pod „Program Files“ nije dozvoljen: u njega program ne bi mogao da upisuje bazu podataka."
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\kvarton.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Pokreni ${NAME}"
!insertmacro MUI_PAGE_FINISH

!define MUI_COMPONENTSPAGE_TEXT_TOP "Program se uklanja iz foldera $INSTDIR. Baza podataka (baza.db), podešavanja (Opcije.ini) i rezervne kopije (folder backups) ostaju u folderu, osim ako označite „Obriši i bazu podataka“."
!define MUI_COMPONENTSPAGE_TEXT_COMPLIST "Šta se uklanja:"
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "SerbianLatin"

Var Stamp

; Whether two files differ in length or in any byte: pushes "1" when they differ, "0" when not.
Function FilesDiffer
    Exch $1 ; the second file
    Exch
    Exch $0 ; the first file
    Push $2
    Push $3
    Push $4
    Push $5
    StrCpy $5 "1"
    ClearErrors
    FileOpen $2 "$0" r
    IfErrors done
    FileOpen $3 "$1" r
    IfErrors closeFirst
    StrCpy $5 "0"
    loop:
        ClearErrors
        FileReadByte $2 $0
        IfErrors firstEnded
        FileReadByte $3 $1
        IfErrors differ
        StrCmp $0 $1 loop differ
    firstEnded:
        ClearErrors
        FileReadByte $3 $1
        IfErrors closeBoth
    differ:
        StrCpy $5 "1"
    closeBoth:
        FileClose $3
    closeFirst:
        FileClose $2
    done:
    StrCpy $0 $5
    Pop $5
    Pop $4
    Pop $3
    Pop $2
    Exch
    Pop $1 ; the caller's $1 again
    Exch $0 ; the caller's $0 again, the answer on the stack
FunctionEnd

; A template of the new version: a template the firm changed is kept beside it first.
Function InstallTemplate
    Exch $0 ; the template's name
    ${If} ${FileExists} "$INSTDIR\$0"
        Push "$INSTDIR\$0"
        Push "$PLUGINSDIR\sabloni\$0"
        Call FilesDiffer
        Pop $1
        ${If} $1 == "1"
            Rename "$INSTDIR\$0" "$INSTDIR\$0.sacuvan-$Stamp"
        ${EndIf}
    ${EndIf}
    CopyFiles /SILENT "$PLUGINSDIR\sabloni\$0" "$INSTDIR\$0"
    Pop $0
FunctionEnd

Function .onInit
    SetShellVarContext current
    InitPluginsDir
FunctionEnd

; Program Files needs administrator rights, and the register could not be written there.
Function .onVerifyInstDir
    StrLen $0 "$PROGRAMFILES"
    StrCpy $1 "$INSTDIR" $0
    StrCmp $1 "$PROGRAMFILES" refuse
    StrLen $0 "$PROGRAMFILES32"
    StrCpy $1 "$INSTDIR" $0
    StrCmp $1 "$PROGRAMFILES32" refuse
    Return
    refuse:
        Abort
FunctionEnd

Section "${NAME}" SecProgram
    SectionIn RO
    ${GetTime} "" "L" $0 $1 $2 $3 $4 $5 $6
    StrCpy $Stamp "$2$1$0-$4$5$6"
    SetOutPath "$INSTDIR"
    !include "${FILES}"
    ; The register of a new installation; an existing one is never replaced.
    SetOverwrite off
    File "${STAGE}\baza.db"
    SetOverwrite on
    WriteUninstaller "$INSTDIR\uninstall.exe"

    SetOutPath "$INSTDIR"
    CreateShortCut "$SMPROGRAMS\${NAME}.lnk" "$INSTDIR\kvarton.exe" "" "$INSTDIR\kvarton.exe" 0
    CreateShortCut "$DESKTOP\${NAME}.lnk" "$INSTDIR\kvarton.exe" "" "$INSTDIR\kvarton.exe" 0

    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${NAME}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\kvarton.exe,0"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "un.Program ${NAME}" SecUnProgram
    SectionIn RO
    !include "${UNFILES}"
    Delete "$INSTDIR\uninstall.exe"
    Delete "$SMPROGRAMS\${NAME}.lnk"
    Delete "$DESKTOP\${NAME}.lnk"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd

Section /o "un.Obriši i bazu podataka" SecData
    Delete "$INSTDIR\baza.db"
    Delete "$INSTDIR\baza.db-wal"
    Delete "$INSTDIR\baza.db-shm"
    Delete "$INSTDIR\baza.db-journal"
    Delete "$INSTDIR\Opcije.ini"
    RMDir /r "$INSTDIR\backups"
SectionEnd

Function un.onInit
    SetShellVarContext current
    ; IT's silent removal of the data: uninstall.exe /S /OBRISIBAZU
    ${GetParameters} $0
    ClearErrors
    ${GetOptions} $0 "/OBRISIBAZU" $1
    ${IfNot} ${Errors}
        !insertmacro SelectSection ${SecData}
    ${EndIf}
FunctionEnd

Section "-un.Folder"
    SetOutPath "$TEMP"
    RMDir "$INSTDIR" ; only when nothing of the person's is left in it
SectionEnd

!insertmacro MUI_UNFUNCTION_DESCRIPTION_BEGIN
    !insertmacro MUI_DESCRIPTION_TEXT ${SecUnProgram} "Datoteke programa, šabloni, prečice i stavka u listi instaliranih programa."
    !insertmacro MUI_DESCRIPTION_TEXT ${SecData} "Briše i bazu podataka (baza.db), podešavanja (Opcije.ini) i rezervne kopije (folder backups). Ovo se ne može opozvati."
!insertmacro MUI_UNFUNCTION_DESCRIPTION_END
