#!/usr/bin/env bash
# Checks a Windows executable as the zip ships it: it imports no DLL beyond
# those every 64-bit Windows has, so that it runs as it is; and it holds no
# aligned move of a 256- or 512-bit vector. (The Windows ABI aligns the stack
# to 16 bytes only: such a move of a value spilled to the stack faults there,
# where the same code runs safely on Linux. The build writes every vector move
# unaligned; this proves it of the whole executable, the libraries included.)
#   check_windows_imports.sh <objdump> <program.exe>
set -euo pipefail
objdump=$1
program=$2
# COMCTL32.dll (the window's subclass) and OLEACC.dll (Active Accessibility)
# are the screen-reader bridge's; both are part of every Windows.
system_dlls=(ADVAPI32.dll COMCTL32.dll GDI32.dll IMM32.dll KERNEL32.dll msvcrt.dll OLEACC.dll ole32.dll OLEAUT32.dll
             SETUPAPI.dll SHELL32.dll USER32.dll VERSION.dll WINMM.dll dinput8.dll)
status=0
imports=$("$objdump" -p "$program" | sed -n 's/^[[:space:]]*DLL Name: //p')
for dll in $imports; do
    known=no
    for system_dll in "${system_dlls[@]}"; do
        if [ "${dll,,}" = "${system_dll,,}" ]; then known=yes; fi
    done
    if [ $known = no ]; then
        echo "imports $dll, which Windows does not ship" >&2
        status=1
    fi
done
echo "imports:" $imports
aligned=$("$objdump" -d "$program" | grep -E 'vmov(dqa|aps|apd)[0-9]*[[:space:]].*%[yz]mm' || true)
if [ -n "$aligned" ]; then
    echo "aligned moves of wide vectors:" >&2
    echo "$aligned" | head -n 20 >&2
    status=1
else
    echo "no aligned move of a 256- or 512-bit vector"
fi
exit $status
