#!/usr/bin/env bash
# Journey 1: map the home folder, open Documents, choose two entries and move
# them to the Trash through the selection bar.
set -euo pipefail
DRIVE="$1"
. "$(dirname "$0")/journey_common.sh"

D="$HOME/Documents"
bytes "$D/a/x" 3000000
bytes "$D/b.bin" 1000000
echo hidden >"$D/.hidden"

"$DRIVE" page Analyze click "Map your home folder" wait-idle click Documents wait-idle \
  click "Select a" click "Select b.bin" dump click-in selection "Move to Trash" dump \
  answer "Move to Trash" wait-idle dump >"$T/out" || fail "the drive failed"

first=$(dump "$T/out" 1)
expect "$first" "\"text\":\"$D\""
expect "$first" '"name":"a, 3 MB"'
expect "$first" '"name":"b.bin, 1 MB"'
expect "$first" '"name":"Select .hidden"' '"enabled":false'
expect "$first" '"text":"2 selected · 4 MB"'

alert=$(dump "$T/out" 2)
expect "$alert" '"window":"confirmation"' 'Move 2 selected items to Trash?'
expect "$alert" '"window":"confirmation"' 'a, b.bin. You can restore these items from Trash.'

last=$(dump "$T/out" 3)
expect "$last" '"text":"2 items moved to Trash."'
expect_not "$last" '"name":"Select a"'
expect_not "$last" '"name":"Select b.bin"'
expect "$last" '"name":"Select .hidden"'

[ -e "$D/.hidden" ] || fail ".hidden is gone"
[ ! -e "$D/a" ] && [ ! -e "$D/b.bin" ] || fail "a chosen entry is still there"
trash="$HOME/.local/share/Trash"
[ -f "$trash/files/a/x" ] && [ -f "$trash/files/b.bin" ] || fail "the entries are not in the home trash"
[ -f "$trash/info/a.trashinfo" ] && [ -f "$trash/info/b.bin.trashinfo" ] || fail "a .trashinfo file is missing"

log="$HOME/Library/Logs/Velmoret/operations.log"
[ "$(grep -c 'analyze session started' "$log")" = 1 ] || fail "not one analyze session"
grep -n 'TRASHED' "$log" | head -1 | grep -qF "TRASHED $D/a (3 MB)" || fail "the first line is not a's"
grep -n 'TRASHED' "$log" | sed -n 2p | grep -qF "TRASHED $D/b.bin (1 MB)" || fail "the second line is not b.bin's"
grep -qF ', 2 items, 4 MB' "$log" || fail "the end line does not count two items of 4 MB"
echo "analyze journey: ok"
