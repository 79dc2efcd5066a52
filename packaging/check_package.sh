#!/usr/bin/env bash
# The package checks of the test command, one per call:
#   check_package.sh lintian <folder>        lintian finds no error in the .deb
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
    # Errors fail the check; warnings and notes are shown.
    lintian --fail-on error --display-info "$deb" 2>&1 | grep -v "running with root privileges" || true
    lintian --fail-on error "$deb" >/dev/null 2>&1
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
