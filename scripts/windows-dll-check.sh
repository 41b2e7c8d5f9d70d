#!/usr/bin/env bash
# Checks a Windows program folder: every DLL that its .exe and .dll files import is in the folder
# or is one of Windows' own. Prints what is missing and fails.
set -euo pipefail
app=$1
system='^(kernel32|user32|gdi32|gdiplus|advapi32|shell32|shlwapi|ole32|oleaut32|comdlg32|comctl32|version|ws2_32|msvcrt|uxtheme|dwmapi|imm32|winmm|netapi32|userenv|mpr|dwrite|d2d1|d3d9|d3d11|d3d12|dxgi|opengl32|shcore|setupapi|crypt32|bcrypt|authz|wtsapi32|rpcrt4|secur32|ntdll|oleacc|uiautomationcore|api-ms-win-.*|ext-ms-.*)\.dll$|^winspool\.drv$'
missing=0
while IFS= read -r -d '' pe; do
    while read -r dll; do
        lower=$(printf '%s' "$dll" | tr 'A-Z' 'a-z')
        if [[ $lower =~ $system ]]; then
            continue
        fi
        if ! find "$app" -maxdepth 1 -iname "$dll" | grep -q .; then
            printf 'windows: %s imports %s, which is not in the folder\n' "${pe#"$app"/}" "$dll"
            missing=1
        fi
    done < <(x86_64-w64-mingw32-objdump -p "$pe" | sed -n 's/^[[:space:]]*DLL Name: //p')
done < <(find "$app" -type f \( -iname '*.exe' -o -iname '*.dll' \) -print0)
[ $missing -eq 0 ] || { echo "windows: the folder lacks libraries the program needs"; exit 1; }
echo "windows: every imported library is in the folder or part of Windows"
