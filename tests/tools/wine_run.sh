#!/usr/bin/env bash
# Runs a Windows program of the build under Wine for ctest (the build's
# emulator). Windows programs end their lines with CR LF; ctest and the test
# listing read LF, so the CRs are taken out of what the program prints.
#
# Wine, starting many programs at once in a new prefix, now and then ends one
# before it runs: an error status with nothing printed at all. Such a start is
# made once more; a program that ran and failed has always printed something.
set -o pipefail
out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
run() { wine "$@" 2>"$err" | tr -d '\r' >"$out"; }
run "$@"
status=$?
if [ "$status" -ne 0 ] && [ ! -s "$out" ] && [ ! -s "$err" ]; then
    run "$@"
    status=$?
fi
cat "$out"
cat "$err" >&2
exit "$status"
