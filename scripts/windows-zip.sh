#!/usr/bin/env bash
# Packs a Windows build into jovedit-<version>-windows-x64.zip in the tree's
# root (a portable copy: the program, the DLLs and plugins it loads, the
# files beside it, a README and the licence texts of everything shipped) and
# jovedit-<version>-windows-x64-setup.exe, the installer of the same files
# (packaging/windows/jovedit.nsi).
#
#   bash scripts/windows-zip.sh BUILD-FOLDER SDK-PREFIX
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$1 prefix=$2
version=$(sed -n 's/^project(jovedit VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
name=jovedit-$version-windows-x64
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
out=$stage/$name
mkdir -p "$out/platforms" "$out/styles" "$out/licences"

bin=$build/bin
cp "$bin/jovedit.exe" "$out/"
# The files users edit, with Windows' line breaks (the program reads either).
for data in Allperemen.txt C.hgl; do
  sed 's/\r*$/\r/' "$root/data/$data" >"$out/$data"
done
# The guide Help opens in the browser.
cp "$root/data/guide.html" "$out/"

cp "$bin/platforms/qwindows.dll" "$out/platforms/"
cp "$bin/styles/qwindowsvistastyle.dll" "$out/styles/"
# Exactly the DLLs these need that are not Windows' own.
need() { x86_64-w64-mingw32-objdump -p "$1" | sed -n 's/^\s*DLL Name: //p'; }
pending=("$out/jovedit.exe" "$out/platforms/qwindows.dll" "$out/styles/qwindowsvistastyle.dll")
while ((${#pending[@]})); do
  file=${pending[0]}
  pending=("${pending[@]:1}")
  for dll in $(need "$file"); do
    if [ -f "$bin/$dll" ] && [ ! -f "$out/$dll" ]; then
      cp "$bin/$dll" "$out/"
      pending+=("$out/$dll")
    fi
  done
done

cp "$root/LICENSE" "$out/LICENSE.txt"
cp "$prefix/licences/"*.txt "$prefix/licences/"*.dsc "$out/licences/"
for package in gcc-mingw-w64-base mingw-w64-common; do
  cp "/usr/share/doc/$package/copyright" "$out/licences/$package-copyright.txt"
done
# The binaries without their debugging sections: what a user runs needs none.
find "$out" -name '*.exe' -o -name '*.dll' | while read -r binary; do
  x86_64-w64-mingw32-strip --strip-unneeded "$binary"
done

version_of() { sed -n 's/^Version: //p' "$1" | head -1; }
qt_dsc=$(ls "$prefix/licences/"qt6-base_*.dsc)
qsci_dsc=$(ls "$prefix/licences/"qscintilla2_*.dsc)
qt=$(version_of "$qt_dsc")
qsci=$(version_of "$qsci_dsc")
gcc=$(dpkg-query -W -f='${Version}' gcc-mingw-w64-base 2>/dev/null || echo unknown)
mingw=$(dpkg-query -W -f='${Version}' mingw-w64-common 2>/dev/null || echo unknown)
qt_dlls=$(cd "$out" && ls Qt6*.dll | tr '\n' ' ')
qsci_dll=$(cd "$out" && ls *qscintilla2*.dll)
runtime=$(cd "$out" && ls libstdc++*.dll libgcc*.dll libwinpthread*.dll 2>/dev/null | tr '\n' ' ')
cat > "$out/licences/SOURCES.txt" <<TEXT
Where the sources of what this folder holds come from
=====================================================

Every library here was built unchanged from the source package that Debian 12
publishes for it. A source package is its original source with Debian's
patches; its .dsc file (in this folder) names each of its files with its
size and checksum. To fetch one on a Debian system:

    apt-get source PACKAGE=VERSION

Elsewhere, the same files are in the Debian archive's pool, under
pool/main/<first letter>/<package>/, on any Debian mirror.

jovedit.exe
    This program, under the GNU General Public License, version 3 or later
    (LICENSE.txt). Its source is the tree it was built from.

$qt_dlls
platforms\qwindows.dll, styles\qwindowsvistastyle.dll
    Qt, under the GNU Lesser General Public License, version 3
    (Qt-LGPL-3.0.txt).
    Source package: qt6-base, version $qt ($(basename "$qt_dsc")).

$qsci_dll
    QScintilla, under the GNU General Public License, version 3
    (QScintilla-GPL-3.0.txt).
    Source package: qscintilla2, version $qsci ($(basename "$qsci_dsc")).

$runtime
    The runtime of the MinGW-w64 compiler, under GCC's runtime library
    exception and MinGW-w64's licences (gcc-mingw-w64-base-copyright.txt,
    mingw-w64-common-copyright.txt).
    Source packages: gcc-mingw-w64, version $gcc; mingw-w64, version $mingw.
TEXT
sed 's/$/\r/' > "$out/README.txt" <<TEXT
jovedit $version for Windows (64-bit)

An editor for the mission scripts of JOV.

Installing: unzip this folder anywhere you may write to, and start
jovedit.exe. Nothing else is installed: this copy is portable. The program
keeps its settings in jovedit.INI beside itself, and reads the template
library (Allperemen.txt) and the highlighting scheme (C.hgl) from beside
itself too. (The installer, jovedit-...-setup.exe, installs the same program
with settings in your profile instead.) Recovery files
and backups of interrupted saves go to your local application data folder
(%LOCALAPPDATA%\\jovedit).

Removing: delete the folder.

jovedit is free software under the GNU General Public License, version 3
or later: see LICENSE.txt. The libraries it ships and their licences are
listed in licences\\SOURCES.txt.
TEXT
for f in "$out/licences/"*.txt "$out/LICENSE.txt"; do sed -i 's/\r*$/\r/' "$f"; done

rm -f "$root/$name.zip"
(cd "$stage" && zip -qr -X "$root/$name.zip" "$name")
echo "windows: wrote $root/$name.zip ($(du -h "$root/$name.zip" | cut -f1))" >&2

# The installer: the same files but the zip's README. The marker that keeps
# an installed copy's settings in the user's profile is the installer's own
# to write (packaging/windows/jovedit.nsi), and to take away again.
inst=$stage/installed
cp -r "$out" "$inst"
rm "$inst/README.txt"
# Each file and folder by name, deepest first, for the uninstaller.
files=$stage/files.nsh
(cd "$inst" && find . -type f | sort | sed 's|^\./||; s|/|\\|g; s|.*|  Delete "$INSTDIR\\&"|') >"$files"
(cd "$inst" && find . -mindepth 1 -type d | sort -r | sed 's|^\./||; s|/|\\|g; s|.*|  RMDir "$INSTDIR\\&"|') >>"$files"
setup=$root/$name-setup.exe
rm -f "$setup"
makensis -V2 -DVERSION="$version" -DSOURCE="$inst" -DICON="$build/app/jovedit.ico" \
  -DOUTFILE="$setup" -DFILES="$files" "$root/packaging/windows/jovedit.nsi" >&2
chmod +x "$setup"
echo "windows: wrote $setup ($(du -h "$setup" | cut -f1))" >&2
