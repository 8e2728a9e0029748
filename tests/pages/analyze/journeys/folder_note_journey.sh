#!/usr/bin/env bash
# Journey 3: the note of a well-known folder, and a menu that offers no move
# for an entry that may not go.
set -euo pipefail
DRIVE="$1"
. "$(dirname "$0")/journey_common.sh"

mkdir -p "$HOME/Library/Caches" "$HOME/Documents"
echo hidden >"$HOME/Documents/.hidden"

"$DRIVE" page Analyze click "Map your home folder" wait-idle menu-in Library "About This Folder" dump \
  answer Done dump >"$T/out" || fail "the drive failed"
sheet=$(dump "$T/out" 1)
expect "$sheet" '"window":"folderNoteSheet"' '"text":"Library"'
expect "$sheet" '"window":"folderNoteSheet"' '"text":"~/Library"'
expect "$sheet" '"window":"folderNoteSheet"' 'Settings, caches and data that apps keep for your account.'
closed=$(dump "$T/out" 2)
expect_not "$closed" '"window":"folderNoteSheet"'

status=0
"$DRIVE" page Analyze click "Map your home folder" wait-idle click Documents wait-idle \
  menu-in .hidden "Move to Trash" >"$T/out2" 2>"$T/err" || status=$?
[ "$status" = 2 ] || fail "menu-in of a missing item exited $status"
grep -qF 'Move to Trash' "$T/err" || fail "the failure does not name the missing item"
echo "folder note journey: ok"
