#!/usr/bin/env bash
# Checks the manifest of a Windows executable as Windows finds it when the
# program starts: exactly one manifest resource (type RT_MANIFEST, 24), the
# one an executable's process takes (resource 1); well-formed XML; and in it
# the declaration that the program draws at each monitor's scale itself, in
# both forms Windows reads: dpiAwareness (Windows 10 from version 1607 on)
# naming PerMonitorV2 first, and dpiAware (Windows 8.1 on) true/pm. Without
# them Windows enlarges the window's pixels itself on a display above 100 %,
# blurred. The resources are read with wrestool (icoutils), the XML with
# xmllint (libxml2-utils).
#   check_windows_manifest.sh <program.exe>
set -euo pipefail
program=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/check-manifest.XXXXXX")
trap 'rm -rf "$work"' EXIT

fail() {
    echo "$(basename "$program"): $*" >&2
    exit 1
}

# Each manifest resource, one a line, as wrestool lists it.
listed=$(wrestool --list --type=24 "$program")
count=$(grep -c . <<<"$listed" || true)
[ "$count" -eq 1 ] || fail "holds $count manifest resources, not one:${listed:+$'\n'$listed}"
[[ $listed == *"--name=1 "* ]] || fail "its manifest is not resource 1: $listed"

wrestool --extract --raw --type=24 --name=1 "$program" >"$work/manifest.xml"
xmllint --noout "$work/manifest.xml" || fail "its manifest is no well-formed XML"

# The text of every element of that name in that namespace, one a line.
setting() {
    xmllint --xpath "//*[local-name()='$1' and namespace-uri()='$2']/text()" "$work/manifest.xml" 2>/dev/null || true
}

awareness=$(setting dpiAwareness http://schemas.microsoft.com/SMI/2016/WindowsSettings)
# A list, the first name Windows knows taken: PerMonitorV2 first.
first=$(sed 's/^[[:space:]]*//; s/[[:space:]]*,.*$//; s/[[:space:]]*$//' <<<"$awareness")
[ "${first,,}" = permonitorv2 ] ||
    fail "its manifest's dpiAwareness (SMI/2016 namespace) is \"$awareness\", not PerMonitorV2 first"

aware=$(setting dpiAware http://schemas.microsoft.com/SMI/2005/WindowsSettings)
[ "$(tr -d '[:space:]' <<<"$aware")" = true/pm ] ||
    fail "its manifest's dpiAware (SMI/2005 namespace) is \"$aware\", not true/pm"

# Both under the application's windowsSettings, where Windows reads them.
under=$(xmllint --xpath "count(//*[local-name()='application' and namespace-uri()='urn:schemas-microsoft-com:asm.v3']
    /*[local-name()='windowsSettings']/*[local-name()='dpiAwareness' or local-name()='dpiAware'])" \
    "$work/manifest.xml")
[ "$under" = 2 ] || fail "its manifest has $under of dpiAwareness and dpiAware under application/windowsSettings, not 2"

echo "one manifest, resource 1: dpiAwareness \"$awareness\", dpiAware \"$aware\""
