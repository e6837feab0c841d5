#!/usr/bin/env bash
# A 20 MB mission: its first change is safe on the disk within two seconds
# with no copy of the text (the journal starts from the file), and a kill then
# brings the change back. Then the recovery folder is deleted while typing:
# the record is made again, and a kill brings back every change.
# Usage: recovery_big_document_and_lost_folder.sh path/to/jovedit
E2E_CAP=${E2E_CAP:-240}
source "$(dirname "$0")/lib.sh"
e2e_setup "${1:-}"
E2E_WAIT=40

RECORDS="$WORK/home/.local/state/jovedit/recovery"
awk 'BEGIN { for (i = 0; i < 400000; i++) printf "\tShip(%d, \"Vessel %d\", 12.5, -4);\r\n", i, i }' \
    >"$WORK/mission.map"
cp "$WORK/mission.map" "$WORK/original.map"

# One change, then the flush's two seconds: the journal alone protects it.
e2e_start_app mission.map
e2e_key "$MAIN" ctrl+Home
e2e_type "$MAIN" "A"
sleep 2.5
record=$(echo "$RECORDS"/*)
[ -f "$record/journal-1" ] || e2e_fail "no journal in the record ($(ls "$RECORDS" 2>&1))"
# The extent is written once the journal's sync is done: the change is on the
# disk, whatever the copy of the file still takes.
[ -f "$record/extent" ] || e2e_fail "the first change was not synced within the flush"
compgen -G "$record/snapshot-*" >/dev/null && e2e_fail "a snapshot was written for one change"
e2e_kill_and_recover "$WORK/first.map" mission.map
{ printf 'A'; cat "$WORK/original.map"; } >"$WORK/expected-first.map"
e2e_expect_bytes "$WORK/first.map" "$WORK/expected-first.map"

# The recovery folder deleted while typing: the record comes back.
rm -rf "$RECORDS"
e2e_start_app mission.map
e2e_key "$MAIN" ctrl+Home
e2e_type "$MAIN" "B"
sleep 0.5
rm -rf "$RECORDS"
e2e_type "$MAIN" "C"
# The pause finds the folder gone and makes the record again, from a snapshot
# that the worker writes while the window goes on.
deadline=$((SECONDS + 30))
until compgen -G "$RECORDS/*/snapshot-*" >/dev/null; do
    ((SECONDS < deadline)) || e2e_fail "the record was not made again"
    sleep 0.2
done
sleep 2.5
e2e_kill_and_recover "$WORK/second.map" mission.map
{ printf 'BC'; cat "$WORK/original.map"; } >"$WORK/expected-second.map"
e2e_expect_bytes "$WORK/second.map" "$WORK/expected-second.map"
e2e_pass
