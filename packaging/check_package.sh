#!/usr/bin/env bash
# The package checks of the test command, one per call:
#   check_package.sh lintian <folder>        lintian reports nothing at all on
#                                            the .deb, at every level (info,
#                                            pedantic and experimental too)
#   check_package.sh files <folder> <build>  the .deb holds exactly the files
#                                            that the install rules install
# <folder> holds the one .deb that CPack built.
set -euo pipefail

deb_in() {
    local debs=("$1"/*.deb)
    if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
        echo "expected one .deb in $1, found: ${debs[*]}" >&2
        exit 1
    fi
    echo "${debs[0]}"
}

case "${1:-}" in
lintian)
    deb=$(deb_in "$2")
    # Its note that it runs as root is about the check, not the package.
    report=$(lintian --display-info --display-experimental --pedantic "$deb" 2>&1 |
        grep -v "running with root privileges" || true)
    if [ -n "$report" ]; then
        echo "$report" >&2
        echo "lintian reports the lines above on $(basename "$deb")" >&2
        exit 1
    fi
    echo "lintian reports nothing on $(basename "$deb")"
    ;;
files)
    deb=$(deb_in "$2")
    scratch=$(mktemp -d)
    trap 'rm -rf "$scratch"' EXIT
    DESTDIR="$scratch/root" cmake --install "$3" --prefix /usr >/dev/null
    (cd "$scratch/root" && find . ! -type d | sort) > "$scratch/installed"
    dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort > "$scratch/packaged"
    if ! diff -u "$scratch/installed" "$scratch/packaged"; then
        echo "the package's files (+) differ from what the install rules install (-)" >&2
        exit 1
    fi
    echo "$(wc -l < "$scratch/packaged") files, the same in the package as in the install rules"
    ;;
*)
    echo "usage: check_package.sh lintian <folder> | files <folder> <build folder>" >&2
    exit 2
    ;;
esac
