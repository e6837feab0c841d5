#!/usr/bin/env bash
# Builds the Windows program from this tree, runs its whole suite under Wine,
# and writes jovedit-<version>-windows-x64.zip. On Debian 12, with nothing
# prepared by hand:
#
#   bash scripts/windows.sh
#
# Exits 0 only when every Windows test passed and the zip is written. The
# libraries (Qt, QScintilla, GoogleTest built for Windows) come from
# scripts/windows-sdk.sh, which builds them once into a cache.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
say() { printf 'windows: %s\n' "$*" >&2; }

bash scripts/deps.sh g++-mingw-w64-x86-64-posix wine wine64 zip dpkg-dev icoutils nsis

prefix=$(bash scripts/windows-sdk.sh | tail -1)
export JOV_WINDOWS_PREFIX=$prefix
build=${JOV_WINDOWS_BUILD:-$root/build-windows}
bin=$build/bin

say "building the program and its tests for Windows"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DJOV_BUILD_TESTS=ON -DJOV_BUILD_BENCH=OFF \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DJOV_WINDOWS_PREFIX="$prefix" \
  -DCMAKE_PREFIX_PATH="$prefix" -DQT_HOST_PATH=/usr \
  -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DCMAKE_RUNTIME_OUTPUT_DIRECTORY="$bin" \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$root/tests/tools/wine_run.sh" >/dev/null
cmake --build "$build" -j"$(nproc)"

# jovedit.exe is a window program (no console opens beside it) and carries
# its icon, version information and manifest.
say "checking jovedit.exe's subsystem and resources"
headers=$(x86_64-w64-mingw32-objdump -p "$bin/jovedit.exe")
grep -q '^Subsystem.*(Windows GUI)' <<<"$headers" || { say "jovedit.exe is not a window program"; exit 1; }
resources=$(wrestool -l "$bin/jovedit.exe")
# 14: the icon group, 16: the version, 24: the manifest.
for kind in 14 16 24; do
  grep -q -- "--type=$kind " <<<"$resources" || { say "jovedit.exe has no resource of type $kind"; exit 1; }
done
version_text=$(wrestool -x --raw --type=16 "$bin/jovedit.exe" | tr -d '\0')
grep -q "JOV Mission Code Editor" <<<"$version_text" ||
  { say "jovedit.exe's version information does not name the program"; exit 1; }

# The DLLs each program needs, found beside Qt and in MinGW's runtime, copied
# beside the programs with the plugins Qt loads from there.
runtime_dirs=("$prefix/bin" /usr/lib/gcc/x86_64-w64-mingw32/*-posix /usr/x86_64-w64-mingw32/lib)
imports() { x86_64-w64-mingw32-objdump -p "$1" | sed -n 's/^\s*DLL Name: //p'; }
deploy() {  # deploy FILE TO: the DLLs FILE needs that are not the system's
  local dll dir
  for dll in $(imports "$1"); do
    [ -f "$2/$dll" ] && continue
    for dir in "${runtime_dirs[@]}"; do
      if [ -f "$dir/$dll" ]; then
        cp "$dir/$dll" "$2/"
        deploy "$2/$dll" "$2"
        break
      fi
    done
  done
}
plugins=(platforms/qwindows.dll platforms/qoffscreen.dll styles/qwindowsvistastyle.dll)
for plugin in "${plugins[@]}"; do
  mkdir -p "$bin/$(dirname "$plugin")"
  cp "$prefix/plugins/$plugin" "$bin/$plugin"
  deploy "$bin/$plugin" "$bin"
done
for exe in "$bin"/*.exe; do deploy "$exe" "$bin"; done
# The offscreen platform of the window tests reads its fonts from lib/fonts
# beside the programs (Wine does not hand a Windows program QT_QPA_FONTDIR).
mkdir -p "$bin/lib/fonts"
cp /usr/share/fonts/truetype/liberation/*.ttf "$bin/lib/fonts/"

# A Wine of the run's own.
scratch=$(mktemp -d /tmp/jovedit-windows.XXXXXX)
trap 'wineserver -k 2>/dev/null || true; rm -rf "$scratch"' EXIT
export WINEPREFIX=$scratch/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
say "making a Wine prefix"
wineboot -i >/dev/null 2>&1

say "running the suite under Wine"
status=0
rm -f "$build"/tests/tst_*.log
(cd "$build" && QT_QPA_PLATFORM=offscreen JOV_SHORT_KILL_RUNS=1 RECOVERY_KILLS=3 \
   ctest --output-on-failure -j"$(nproc)" 2>&1 | tee "$scratch/ctest.log") || status=1
summary=$(grep -E 'tests passed|tests failed' "$scratch/ctest.log" | tail -1 || true)
skipped=$(grep -c '\*\*\*Skipped\| Skipped ' "$scratch/ctest.log" || true)

say "end to end: the real jovedit.exe under Wine on Xvfb"
for scenario in tests/windows/*.sh; do
  [ "$(basename "$scenario")" = lib.sh ] && continue
  if bash "$scenario" "$bin/jovedit.exe"; then
    say "passed: $(basename "$scenario")"
  else
    say "FAILED: $(basename "$scenario")"
    status=1
  fi
done

say "ctest: $summary; skipped: $skipped"
# Inside the window test programs: QtTest's totals and each skip with its
# reason, from the logs they write.
logs=$(cat "$build"/tests/tst_*.log 2>/dev/null | tr -d '\r')
say "window test functions: $(awk '/^Totals:/ {p += $2; f += $4; s += $6}
    END {printf "%d passed, %d failed, %d skipped", p, f, s}' <<<"$logs")"
sed -n 's/^SKIP *: */windows: skipped: /p' <<<"$logs" >&2
if [ "$status" != 0 ]; then
  say "the Windows suite failed; no zip is written"
  exit 1
fi

bash scripts/windows-zip.sh "$build" "$prefix"

version=$(sed -n 's/^project(jovedit VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
zip=$root/jovedit-$version-windows-x64.zip setup=$root/jovedit-$version-windows-x64-setup.exe
say "the installer and the zip, under Wine in a fresh prefix"
if ! bash tests/windows/installer/installed_and_portable.sh "$setup" "$zip"; then
  say "the installer or the zip failed; neither is kept"
  rm -f "$zip" "$setup"
  exit 1
fi
say "installer: $(du -h "$setup" | cut -f1), zip: $(du -h "$zip" | cut -f1)"
