#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through ctest: the
# suite itself (end-to-end scenarios under Xvfb included), the same suite again
# under AddressSanitizer and UndefinedBehaviorSanitizer, the suite against the
# portable platform layer (the one a Windows build takes), a short fuzz run
# over every parser and the document codec, and the Windows program's suite
# under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DJOV_BUILD_TESTS=ON
cmake --build build -j2
(cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j2)

# Any memory error, leak or undefined behaviour fails the test it happens in.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DJOV_BUILD_TESTS=ON \
      -DJOV_SANITIZE=ON
cmake --build build-asan -j2
# The kill loops run their full count once, in the plain pass above; here and
# in the portable pass a short count, with the same checks.
(cd build-asan &&
 QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=1 JOV_SHORT_KILL_RUNS=1 RECOVERY_KILLS=3 \
 ctest --output-on-failure -j2)

# The portable platform layer, written with Qt alone, against the same suite.
cmake -S . -B build-portable -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DJOV_BUILD_TESTS=ON \
      -DJOV_PORTABLE_PLATFORM=ON
cmake --build build-portable -j2
(cd build-portable &&
 QT_QPA_PLATFORM=offscreen JOV_SHORT_KILL_RUNS=1 RECOVERY_KILLS=3 ctest --output-on-failure -j2)

# Each fuzz target runs for a bounded time from its seeds in fuzz/corpus.
CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DJOV_BUILD_TESTS=OFF -DJOV_FUZZ=ON -DJOV_FUZZ_SECONDS=30
cmake --build build-fuzz -j2 --target fuzzers
(cd build-fuzz && ctest --output-on-failure -j2)

# The Windows program, its whole suite under Wine and its zip
# (scripts/windows.sh). It needs Qt, QScintilla and GoogleTest built for
# Windows: a cache from an earlier run, or a ready archive in
# ../shared/windows-sdk/. Built from source they take about an hour on two
# cores, more than CI has left after the passes above; without either, the run
# says loudly that the Windows suite did not run, and what is missing.
if bash scripts/windows-sdk.sh --check; then
  bash scripts/windows.sh
else
  cat >&2 <<'TEXT'
==================================================================
WINDOWS SUITE NOT RUN: the Windows libraries are missing (above).
Make them once with:  bash scripts/windows-sdk.sh --archive DIR
and put DIR's two files into ../shared/windows-sdk/.
==================================================================
TEXT
fi
