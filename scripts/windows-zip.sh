#!/usr/bin/env bash
# Packs a Windows build into jovedit-<version>-windows-x64.zip in the tree's
# root: the program, the DLLs and plugins it loads, the files beside it, a
# README and the licence texts of everything shipped.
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
cp "$bin/jovedit.exe" "$root/data/Allperemen.txt" "$root/data/C.hgl" "$out/"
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
cp "$prefix/licences/"*.txt "$out/licences/"
for package in gcc-mingw-w64-base mingw-w64-common; do
  cp "/usr/share/doc/$package/copyright" "$out/licences/$package-copyright.txt"
done
qt=$(ls "$prefix/licences/"qt6-base_*.dsc | sed 's/.*\///; s/\.dsc$//')
qsci=$(ls "$prefix/licences/"qscintilla2_*.dsc | sed 's/.*\///; s/\.dsc$//')
cat > "$out/licences/SOURCES.txt" <<TEXT
Where the sources of what this folder holds come from

jovedit.exe          This program, under the GNU General Public License,
                     version 3 or later (LICENSE.txt); its source is the tree
                     it was built from.
Qt6*.dll, platforms\, styles\
                     Qt $qt, under the GNU Lesser General Public License,
                     version 3 (Qt-LGPL-3.0.txt). Built unchanged from
                     Debian's source package $qt (apt-get source qt6-base).
qscintilla2_qt6.dll  QScintilla $qsci, under the GNU General Public License,
                     version 3 (QScintilla-GPL-3.0.txt). Built from Debian's
                     source package $qsci (apt-get source qscintilla2).
libstdc++-6.dll, libgcc_s_seh-1.dll, libwinpthread-1.dll
                     The runtime of the MinGW-w64 compiler, from Debian's
                     packages (GCC's runtime library exception; see
                     gcc-mingw-w64-base-copyright.txt and
                     mingw-w64-common-copyright.txt).
TEXT
sed 's/$/\r/' > "$out/README.txt" <<TEXT
jovedit $version for Windows (64-bit)

An editor for the mission scripts of JOV.

Installing: unzip this folder anywhere you may write to, and start
jovedit.exe. Nothing else is installed. The program keeps its settings in
jovedit.INI beside itself, and reads the template library (Allperemen.txt)
and the highlighting scheme (C.hgl) from beside itself too. Recovery files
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
