#!/usr/bin/env bash
# A state disk that fills up and then has room again, but less than a copy of
# the text beside the record's own files: the record that can no longer
# protect the text gives way to a new one, and a kill after that brings back
# every change.
# Usage: recovery_small_state_disk.sh path/to/jovedit
E2E_CAP=${E2E_CAP:-180}
source "$(dirname "$0")/lib.sh"
e2e_setup "${1:-}"

STATE="$WORK/home/.local/state"
RECORDS="$STATE/jovedit/recovery"
e2e_mount_small_disk "$STATE" 6m
# A 3 MB mission: its copy in the record and a snapshot of it do not both fit.
awk 'BEGIN { for (i = 0; i < 30000; i++) printf "%099d\r\n", i }' >"$WORK/mission.map"
cp "$WORK/mission.map" "$WORK/original.map"

e2e_start_app mission.map
e2e_key "$MAIN" ctrl+Home
e2e_type "$MAIN" "A"
e2e_wait_file "$(echo "$RECORDS")"
deadline=$((SECONDS + 20))
until compgen -G "$RECORDS/*/base-1" >/dev/null; do
    ((SECONDS < deadline)) || e2e_fail "the mission's copy was not made"
    sleep 0.2
done
first=$(echo "$RECORDS"/*)

# The disk fills up: the next change cannot be written.
dd if=/dev/zero of="$STATE/filler" bs=64k 2>/dev/null || true
e2e_type "$MAIN" "B"
sleep 2
rm -f "$STATE/filler"
# Room again, though not for a snapshot beside the old record's files.
deadline=$((SECONDS + 40))
until compgen -G "$RECORDS/*/snapshot-*" >/dev/null; do
    ((SECONDS < deadline)) || e2e_fail "the text was never protected again ($(ls -R "$RECORDS" 2>&1))"
    sleep 0.2
done
[ -d "$first" ] && e2e_fail "the old record stayed beside the new one"
e2e_type "$MAIN" "C"
sleep 2.5
e2e_kill_and_recover "$WORK/recovered.map" mission.map
{ printf 'ABC'; cat "$WORK/original.map"; } >"$WORK/expected.map"
e2e_expect_bytes "$WORK/recovered.map" "$WORK/expected.map"
e2e_pass
