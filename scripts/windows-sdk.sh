#!/usr/bin/env bash
# Makes the libraries a Windows build links against: Qt (the modules and
# plugins the editor needs), QScintilla and GoogleTest, cross-built with
# MinGW-w64 from Debian's own source packages into a cache outside the tree.
# A ready cache is taken from an archive in ../shared/windows-sdk/ when its
# checksum matches. Prints the prefix it made or found on its last line.
#
#   bash scripts/windows-sdk.sh              # build or reuse the cache
#   bash scripts/windows-sdk.sh --archive D  # also pack the cache into D
#   bash scripts/windows-sdk.sh --check      # 0 when no build is needed
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
archive_dir="" check=0
case "${1:-}" in
  --archive) archive_dir=$(mkdir -p "$2" && cd "$2" && pwd) ;;
  --check) check=1 ;;
esac

qt_version=$(dpkg-query -W -f='${Version}' qt6-base-dev-tools | sed 's/+.*//')
qsci_version=$(dpkg-query -W -f='${Version}' libqscintilla2-qt6-dev | sed 's/+.*//')
gtest_version=$(dpkg-query -W -f='${Version}' googletest | sed 's/-.*//')
# The recipe's own revision: raise it when the way the cache is built changes.
recipe=1
key="qt${qt_version}-qsci${qsci_version}-gtest${gtest_version}-r${recipe}"
cache=${JOV_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/jovedit-windows}
prefix=$cache/$key
archive_name=jovedit-windows-sdk-$key.tar.xz
shared=$root/../shared/windows-sdk

say() { printf 'windows-sdk: %s\n' "$*" >&2; }

pack() {
  [ -n "$archive_dir" ] || return 0
  say "packing $archive_dir/$archive_name"
  tar -C "$cache" -cJf "$archive_dir/$archive_name" "$key"
  (cd "$archive_dir" && sha256sum "$archive_name" > SHA256SUMS)
}

shared_ready() {
  [ -f "$shared/$archive_name" ] && [ -f "$shared/SHA256SUMS" ] &&
    (cd "$shared" && grep -F " $archive_name" SHA256SUMS | sha256sum -c --quiet - >/dev/null 2>&1)
}
if [ "$check" = 1 ]; then
  [ -f "$prefix/.complete" ] && exit 0
  shared_ready && exit 0
  say "no Windows libraries for $key: neither a cache in $cache nor a ready"
  say "$archive_name with its SHA256SUMS in $shared"
  exit 1
fi

if [ -f "$prefix/.complete" ]; then
  say "reusing $prefix"
  pack
  echo "$prefix"
  exit 0
fi

mkdir -p "$cache"
if [ -f "$shared/$archive_name" ] && [ -f "$shared/SHA256SUMS" ]; then
  if shared_ready; then
    say "unpacking the ready cache from $shared"
    rm -rf "$prefix"
    tar -C "$cache" -xJf "$shared/$archive_name"
    if [ -f "$prefix/.complete" ]; then pack; echo "$prefix"; exit 0; fi
    say "the archive in $shared holds no complete cache; building from source"
  else
    say "the archive in $shared does not match its checksum; building from source"
  fi
else
  say "no ready cache for $key in $shared; building from source (about an hour on 2 cores)"
fi

work=$cache/work-$key
mkdir -p "$work"
jobs=${JOV_WINDOWS_JOBS:-$(nproc)}

# Debian's source packages, through a deb-src entry made from the machine's
# own apt sources and kept in a private apt state.
fetch_sources() {
  local apt=$work/apt
  mkdir -p "$apt/parts" "$apt/lists/partial" "$apt/cache/archives/partial"
  : > "$apt/parts/empty.list"
  local made=0
  for f in /etc/apt/sources.list.d/*.sources; do
    # Only the machine's binary sources; a deb-src entry it has already is
    # the same archive again.
    [ -f "$f" ] && grep -qE '^Types:(.* )?deb( .*)?$' "$f" || continue
    sed -E 's/^Types:.*/Types: deb-src/' "$f" > "$apt/parts/src-$(basename "$f")"
    made=1
  done
  if [ -f /etc/apt/sources.list ]; then
    grep -E '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' > "$apt/parts/src.list" || true
    [ -s "$apt/parts/src.list" ] && made=1
  fi
  [ "$made" = 1 ] || { say "the machine has no apt sources to derive a deb-src entry from"; exit 1; }
  local opts=(-o "Dir::Etc::SourceList=$apt/parts/empty.list" -o "Dir::Etc::SourceParts=$apt/parts"
              -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache" -o "APT::Sandbox::User=root")
  apt-get "${opts[@]}" -qq update
  mkdir -p "$work/src"
  (cd "$work/src" && apt-get "${opts[@]}" -qq source --download-only qt6-base qscintilla2)
}

unpack() {  # unpack PACKAGE: the Debian source tree, Debian's patches applied
  local dsc
  dsc=$(ls "$work/src/$1"_*.dsc | head -1)
  rm -rf "$work/$1"
  dpkg-source --no-check -x "$dsc" "$work/$1" >/dev/null
}

toolchain=$root/cmake/mingw-w64.cmake
export JOV_WINDOWS_PREFIX=$prefix

# Qt's source with Debian's patches, and one of the program's own: the
# windows platform plugin asks for dynamic OpenGL where OpenGL itself is off
# (QOpenGLStaticContext undeclared), so the two go together there.
build_qt_source() {
  unpack qt6-base
  sed -i 's/^#if QT_CONFIG(dynamicgl)$/#if QT_CONFIG(dynamicgl) \&\& QT_CONFIG(opengl)/' \
    "$work/qt6-base/src/plugins/platforms/windows/qwindowswindow.cpp"
  grep -q 'QT_CONFIG(dynamicgl) && QT_CONFIG(opengl)' \
    "$work/qt6-base/src/plugins/platforms/windows/qwindowswindow.cpp"
}

build_qt() {
  # Debian's source lacks the tablet library's header, so tablet events are
  # off; the rest are modules the editor does not use.
  cmake -S "$work/qt6-base" -B "$work/build-qt" -G Ninja -Wno-dev \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DJOV_WINDOWS_PREFIX="$prefix" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF \
    -DFEATURE_sql=OFF -DFEATURE_dbus=OFF -DFEATURE_opengl=OFF -DFEATURE_network=OFF \
    -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF -DFEATURE_testlib=ON \
    -DFEATURE_tabletevent=OFF >"$work/qt-configure.log"
  cmake --build "$work/build-qt" -j"$jobs" >"$work/qt-build.log"
  cmake --install "$work/build-qt" >/dev/null
}

build_qscintilla() {
  [ -d "$work/qscintilla2" ] || unpack qscintilla2
  cmake -S "$root/cmake/qscintilla" -B "$work/build-qsci" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DJOV_WINDOWS_PREFIX="$prefix" \
    -DCMAKE_PREFIX_PATH="$prefix" -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DQSCINTILLA_SOURCE="$work/qscintilla2" \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release >"$work/qsci-configure.log"
  cmake --build "$work/build-qsci" -j"$jobs" >"$work/qsci-build.log"
  cmake --install "$work/build-qsci" >/dev/null
}

build_gtest() {
  cmake -S /usr/src/googletest -B "$work/build-gtest" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DJOV_WINDOWS_PREFIX="$prefix" \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release >"$work/gtest-configure.log"
  cmake --build "$work/build-gtest" -j"$jobs" >"$work/gtest-build.log"
  cmake --install "$work/build-gtest" >/dev/null
}

# The licence texts of what a Windows zip ships, from the same sources.
keep_licences() {
  local to=$prefix/licences
  mkdir -p "$to"
  cp "$work/qt6-base/LICENSES/LGPL-3.0-only.txt" "$to/Qt-LGPL-3.0.txt"
  cp "$work/qt6-base/LICENSES/GPL-3.0-only.txt" "$to/Qt-GPL-3.0.txt"
  cp "$work/qt6-base/debian/copyright" "$to/Qt-debian-copyright.txt"
  cp "$work/qscintilla2/LICENSE" "$to/QScintilla-GPL-3.0.txt"
  cp "$work/qscintilla2/debian/copyright" "$to/QScintilla-debian-copyright.txt"
  cp "$work/src/"*.dsc "$to/"
}

step() {  # step NAME: runs build_NAME once; a failed step shows its log's end
  local name=$1
  [ -f "$work/.$name-done" ] && return 0
  say "building $name"
  local start=$SECONDS
  if ! "build_$name"; then
    say "$name failed; the end of its log:"
    tail -40 "$work/$name"*-build.log "$work/$name"*-configure.log >&2 2>/dev/null || true
    exit 1
  fi
  say "$name built in $((SECONDS - start)) s"
  touch "$work/.$name-done"
}

build_sources() { fetch_sources; }
step sources
step qt_source
step qt
step qscintilla
step gtest
keep_licences
touch "$prefix/.complete"
rm -rf "$work"
pack
echo "$prefix"
