#!/usr/bin/env bash
# The checks of the Windows setup program under Wine, one step per call, in a
# Wine prefix of their own (the steps run in this order):
#   check_windows_installer.sh fresh-prefix <prefix>
#       a new prefix, and a list of what its C: drive holds before anything is
#       installed
#   check_windows_installer.sh install <prefix> <setup.exe> <version> <files>
#       "setup.exe /S" installs jackpot.exe, README.txt and LICENSE.txt (the
#       same bytes as in <files>) and the uninstaller into
#       C:\Program Files\jackpot, a Start-menu shortcut to the program with its
#       icon, and the uninstall entry with its values
#   check_windows_installer.sh harness <prefix> <jackpot_e2e> <test>
#       the installed jackpot.exe in the end-to-end harness's test, under a
#       Wine server kept running for it, as the Windows build's end-to-end
#       tests run
#   check_windows_installer.sh install-again <prefix> <setup.exe>
#       "setup.exe /S" over the installed copy changes no name of a file,
#       folder, shortcut or registry value: one folder, one entry; installed
#       into another folder, the copy moves there
#   check_windows_installer.sh uninstall <prefix>
#       "uninstall.exe /S", where the entry says the copy is, leaves no file,
#       folder, shortcut or registry key of the program's
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
wine_run=$here/../scripts/wine-run
wine_prefix=$here/../scripts/wine-prefix
step=${1:-}
prefix=${2:?"usage: check_windows_installer.sh <step> <prefix> ..."}
export JACKPOT_WINEPREFIX=$prefix WINEPREFIX=$prefix
export WINEDEBUG=-all LC_ALL=C.UTF-8

drive=$prefix/drive_c
folder="$drive/Program Files/jackpot"
shortcut="$drive/ProgramData/Microsoft/Windows/Start Menu/Programs/jackpot.lnk"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\jackpot'
windows_folder='C:\Program Files\jackpot'

fail() {
    echo "$*" >&2
    exit 1
}

# wine_program <program> <arguments...>: the program under Wine, and then the
# end of every process it started (an uninstaller hands over to a copy of
# itself) and of the Wine server, which writes the registry to its files as it
# ends.
wine_program() {
    "$wine_run" "$@"
    wineserver --wait
}

# What the C: drive holds, one path a line. A user's Temp folder is listed
# apart (the uninstaller runs from a copy of itself there).
drive_contents() {
    (cd "$drive" && find . -path './users/*/Temp' -prune -o -print | LC_ALL=C sort)
}

# What the users' Temp folders hold, one path a line.
temp_contents() {
    (cd "$drive/users" && find . -path './*/Temp/*' | LC_ALL=C sort)
}

# The uninstall entry as "reg query" shows it; nothing when there is none.
entry() {
    local shown
    shown=$(setarch -R wine reg query "$key" 2>/dev/null) || return 0
    tr -d '\r' <<<"$shown" | sed '/^$/d'
}

# value <name>: one value of the uninstall entry, as "TYPE data".
value() {
    entry | awk -v name="$1" '$1 == name { $1 = ""; sub(/^ +/, ""); type = $1; $1 = ""; sub(/^ +/, ""); print type " " $0 }'
}

expect_value() {
    local actual
    actual=$(value "$1")
    [ "$actual" = "$2" ] || fail "the uninstall entry's $1 is \"$actual\", not \"$2\""
}

# Exactly one uninstall entry names the program.
expect_one_entry() {
    local entries
    entries=$(setarch -R wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' 2>/dev/null |
        tr -d '\r' | grep -ci 'jackpot' || true)
    [ "$entries" -eq 1 ] || fail "$entries uninstall entries name jackpot"
}

case "$step" in
fresh-prefix)
    wineserver --kill 2>/dev/null || true
    wineserver --wait 2>/dev/null || true
    rm -rf "$prefix" "$prefix.making" "$prefix.lock" "$prefix.server.log"
    wine_program cmd.exe /c exit
    drive_contents >"$prefix.before-install"
    echo "a fresh Wine prefix, its C: drive holding $(wc -l <"$prefix.before-install") files and folders"
    ;;
install)
    setup=${3:?} version=${4:?} files=${5:?}
    [ -z "$(entry)" ] || fail "an uninstall entry of jackpot is there before the setup program runs"
    wine_program "$setup" /S
    [ -d "$folder" ] || fail "no folder $folder after $(basename "$setup") /S"
    installed=$(cd "$folder" && find . | LC_ALL=C sort | paste -sd ' ')
    [ "$installed" = ". ./LICENSE.txt ./README.txt ./jackpot.exe ./uninstall.exe" ] ||
        fail "the program's folder holds: $installed"
    for name in jackpot.exe README.txt LICENSE.txt; do
        cmp -s "$folder/$name" "$files/$name" || fail "the installed $name is not the one the setup program was made from"
    done
    # The shortcut: its target (kept as the names of the folders on the way,
    # in UTF-16) and its icon (kept as the path), both the installed program.
    [ -f "$shortcut" ] || fail "no Start-menu shortcut $shortcut"
    strings -el "$shortcut" >"$prefix.shortcut"
    grep -qxF 'Program Files' "$prefix.shortcut" && grep -qxF 'jackpot' "$prefix.shortcut" &&
        grep -qxF 'jackpot.exe' "$prefix.shortcut" && grep -qF "$windows_folder\\jackpot.exe" "$prefix.shortcut" ||
        fail "the shortcut does not name $windows_folder\\jackpot.exe as its target and icon: $(paste -sd '|' "$prefix.shortcut")"
    expect_value DisplayName "REG_SZ jackpot"
    expect_value DisplayVersion "REG_SZ $version"
    expect_value Publisher "REG_SZ The jackpot developers"
    expect_value DisplayIcon "REG_SZ $windows_folder\\jackpot.exe,0"
    expect_value UninstallString "REG_SZ \"$windows_folder\\uninstall.exe\""
    expect_value QuietUninstallString "REG_SZ \"$windows_folder\\uninstall.exe\" /S"
    expect_value NoModify "REG_DWORD 0x1"
    expect_value NoRepair "REG_DWORD 0x1"
    # The size of the three files in KiB, each rounded up at most.
    bytes=$(cat "$folder/jackpot.exe" "$folder/README.txt" "$folder/LICENSE.txt" | wc -c)
    size=$(value EstimatedSize)
    [[ $size =~ ^REG_DWORD\ 0x([0-9a-f]+)$ ]] || fail "the uninstall entry's EstimatedSize is \"$size\""
    kib=$((16#${BASH_REMATCH[1]}))
    [ "$kib" -ge $((bytes / 1024)) ] && [ "$kib" -le $((bytes / 1024 + 3)) ] ||
        fail "the uninstall entry's EstimatedSize is $kib KiB, the files take $bytes bytes"
    echo "installed: $installed; the shortcut; the uninstall entry:"
    entry
    ;;
harness)
    harness=${3:?} test=${4:?}
    "$wine_prefix" start-server
    trap '"$wine_prefix" stop-server' EXIT
    JACKPOT_E2E_LAUNCHER=$wine_run JACKPOT_E2E_PROGRAM="$folder/jackpot.exe" "$harness" --gtest_filter="$test"
    ;;
install-again)
    setup=${3:?}
    [ -n "$(entry)" ] || fail "no uninstall entry of jackpot before installing again"
    drive_contents >"$prefix.before-again"
    entry >"$prefix.entry-before-again"
    wine_program "$setup" /S
    drive_contents >"$prefix.after-again"
    entry >"$prefix.entry-after-again"
    diff -u "$prefix.before-again" "$prefix.after-again" >&2 ||
        fail "installing again changed what the C: drive holds (- before, + after)"
    diff -u "$prefix.entry-before-again" "$prefix.entry-after-again" >&2 ||
        fail "installing again changed the uninstall entry (- before, + after)"
    expect_one_entry
    # Into another folder, one of the user's (as a user who picks one does):
    # the copy moves there and nothing of it stays in the first. (/D takes a
    # path without quotes, which Wine's command line gives only to a path
    # without spaces.)
    mkdir -p "$drive/Games"
    wine_program "$setup" /S '/D=C:\Games\jackpot'
    [ ! -e "$folder" ] || fail "installed into C:\Games\jackpot, the copy in $folder stays: $(ls -A "$folder")"
    moved=$(cd "$drive/Games/jackpot" && find . | LC_ALL=C sort | paste -sd ' ')
    [ "$moved" = ". ./LICENSE.txt ./README.txt ./jackpot.exe ./uninstall.exe" ] ||
        fail "installed into C:\Games\jackpot, the folder holds: $moved"
    expect_value InstallLocation 'REG_SZ C:\Games\jackpot'
    expect_value UninstallString 'REG_SZ "C:\Games\jackpot\uninstall.exe"'
    expect_one_entry
    strings -el "$shortcut" | grep -qF 'C:\Games\jackpot\jackpot.exe' ||
        fail "installed into C:\Games\jackpot, the shortcut does not point there"
    echo "installed again: the same files, folder, shortcut and uninstall entry; into another folder, one copy, there"
    ;;
uninstall)
    # The uninstaller where the entry says the copy is.
    location=$(value InstallLocation)
    [[ $location == "REG_SZ C:\\"* ]] || fail "the uninstall entry's InstallLocation is \"$location\""
    installed_folder=$drive/$(sed 's/^REG_SZ C:\\//; s/\\/\//g' <<<"$location")
    [ -f "$installed_folder/uninstall.exe" ] || fail "no uninstaller $installed_folder/uninstall.exe"
    temp_contents >"$prefix.temp-before-uninstall"
    wine_program "$installed_folder/uninstall.exe" /S
    # The user's folder that a copy was moved into, empty once the copy is
    # gone.
    if [ -d "$drive/Games" ]; then
        rmdir "$drive/Games" || fail "the uninstaller left: $(cd "$drive/Games" && find .)"
    fi
    drive_contents >"$prefix.after-uninstall"
    diff -u "$prefix.before-install" "$prefix.after-uninstall" >&2 ||
        fail "the C: drive after uninstalling is not as it was before installing (- before, + after)"
    [ -z "$(entry)" ] || fail "the uninstall entry is still there: $(entry)"
    # Neither registry file of the prefix names the program, except for what
    # Windows is to delete at the next restart.
    if grep -il 'jackpot' "$prefix/system.reg" "$prefix/user.reg" "$prefix/userdef.reg" >&2; then
        fail "the registry files above still name jackpot"
    fi
    # What the uninstaller's copy of itself (NSIS runs an uninstaller from a
    # copy in Temp, so that it can delete the original) leaves there is marked
    # for deletion at the next restart, as Windows does for a program that
    # cannot delete itself while it runs; the restart deletes the file. NSIS
    # marks its folder for deletion before the file in it, so an empty folder
    # of NSIS's (~nsu*.tmp) may stay in Temp.
    temp_contents >"$prefix.temp-after-uninstall"
    left=$(LC_ALL=C comm -13 "$prefix.temp-before-uninstall" "$prefix.temp-after-uninstall")
    if [ -n "$left" ]; then
        pending=$(grep -A2 '"PendingFileRenameOperations"' "$prefix/system.reg" || true)
        while read -r path; do
            name=$(basename "$path")
            grep -qF "$name" <<<"$pending" ||
                fail "the uninstaller left $path, not marked for deletion at the next restart"
        done <<<"$left"
        setarch -R wineboot --restart
        wineserver --wait
        still=$(cd "$drive/users" && find . -path './*/Temp/*' ! -path '*/~nsu*.tmp' | LC_ALL=C sort |
            LC_ALL=C comm -13 "$prefix.temp-before-uninstall" -)
        [ -z "$still" ] || fail "after a restart, Temp still holds: $still"
    fi
    echo "uninstalled: the C: drive as before installing, no uninstall entry, the registry without the program's name"
    ;;
*)
    fail "usage: check_windows_installer.sh fresh-prefix|install|install-again|uninstall <prefix> ..."
    ;;
esac
