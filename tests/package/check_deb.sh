#!/usr/bin/env bash
# Builds the Debian package from a configured build tree, unpacks it and
# checks what it holds: the file list, the control fields, the desktop entry
# and the AppStream file (validated), and lintian without an error.
# Usage: check_deb.sh path/to/build
set -euo pipefail
BUILD=$(cd "$1" && pwd)
WORK=$(mktemp -d "${TMPDIR:-/tmp}/jovedit-deb.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$BUILD" && cpack -G DEB -B "$WORK/out" >"$WORK/cpack.log" 2>&1) ||
    { cat "$WORK/cpack.log" >&2; fail "cpack failed"; }
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$BUILD/CPackConfig.cmake")
deb="$WORK/out/jovedit_${version}_amd64.deb"
[ -f "$deb" ] || fail "no $deb (found: $(ls "$WORK/out"))"

dpkg-deb -x "$deb" "$WORK/root"
for file in usr/bin/jovedit usr/share/jovedit/Allperemen.txt usr/share/jovedit/C.hgl \
    usr/share/jovedit/guide.html \
    usr/share/applications/jovedit.desktop usr/share/metainfo/jovedit.metainfo.xml \
    usr/share/icons/hicolor/scalable/apps/jovedit.svg usr/share/man/man1/jovedit.1.gz \
    usr/share/doc/jovedit/copyright usr/share/doc/jovedit/changelog.gz; do
    [ -f "$WORK/root/$file" ] || fail "the package lacks /$file"
done
for size in 16 32 48 64 128 256; do
    [ -f "$WORK/root/usr/share/icons/hicolor/${size}x${size}/apps/jovedit.png" ] ||
        fail "the package lacks the ${size} px icon"
done
# The data files are the project's own, byte for byte.
REPO=$(cd "$(dirname "$0")/../.." && pwd)
cmp -s "$REPO/data/Allperemen.txt" "$WORK/root/usr/share/jovedit/Allperemen.txt" ||
    fail "the installed library differs from data/Allperemen.txt"
# Nothing from the build or the tests.
unexpected=$(cd "$WORK/root" && find . -type f | grep -vE '^\./usr/(bin/jovedit|share/)' || true)
[ -z "$unexpected" ] || fail "unexpected files: $unexpected"

[ "$(dpkg-deb -f "$deb" Package)" = jovedit ] || fail "Package field"
[ "$(dpkg-deb -f "$deb" Architecture)" = amd64 ] || fail "Architecture field"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libqscintilla2-qt6 libqt6widgets6 libc6; do
    grep -q "$library" <<<"$depends" || fail "Depends lacks $library: $depends"
done
# Read whole first: grep -q leaving a pipe early would fail it under pipefail.
description=$(dpkg-deb -f "$deb" Description)
grep -q "mission scripts" <<<"$description" || fail "no description"

desktop-file-validate "$WORK/root/usr/share/applications/jovedit.desktop"
# The program has no domain of its own for a reverse-DNS id.
appstreamcli validate --no-net --override=cid-desktopapp-is-not-rdns=info \
    "$WORK/root/usr/share/metainfo/jovedit.metainfo.xml"

lintian --fail-on error --tag-display-limit 0 "$deb" | tee "$WORK/lintian.txt"
echo "PASS: $(basename "$deb"), $(grep -c '^W:' "$WORK/lintian.txt" || true) lintian warnings"
