#!/usr/bin/env bash
# Runs a test program as an unprivileged user (nobody), for the tests about
# permissions, which do not bind root: as root they skip in the main pass,
# and run here. The program is copied where that user can reach it.
# Usage: as_unprivileged.sh PROGRAM [ARGUMENTS...]
set -euo pipefail
if [ "$(id -u)" -ne 0 ]; then
    echo "not root: these tests ran in the main pass"
    exit 77
fi
command -v setpriv >/dev/null || { echo "FAIL: setpriv is not installed (util-linux)" >&2; exit 1; }
place=$(mktemp -d)
trap 'rm -rf "$place"' EXIT
chmod 755 "$place"
cp "$1" "$place/program"
chmod 755 "$place/program"
shift
cd "$place"
# A home of its own that the user can write, and nothing of root's.
mkdir -p "$place/home"
chown 65534:65534 "$place/home"
exec env -i PATH=/usr/bin:/bin HOME="$place/home" TMPDIR=/tmp \
    setpriv --reuid=65534 --regid=65534 --clear-groups "$place/program" "$@"
