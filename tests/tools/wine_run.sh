#!/usr/bin/env bash
# Runs a Windows program of the build under Wine for ctest (the build's
# emulator). Windows programs end their lines with CR LF; ctest and the test
# listing read LF, so the CRs are taken out of what the program prints.
set -o pipefail
wine "$@" | tr -d '\r'
