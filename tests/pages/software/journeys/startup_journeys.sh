#!/usr/bin/env bash
# The Startup page driven from a shell with velmoret-drive, as a user would:
# two agents of the user's own (one whose program is gone) and a shared one
# under a fixture system root; one agent moved to the Trash; the search.
# usage: startup_journeys.sh PATH-OF-velmoret-drive
set -u
drive=$1
. "$(dirname "$0")/../../../support/journey.sh"
# The lines of dump N.
dump() { sed -n "/^{\"dump\":$1}\$/,/^{\"dump\":$(($1 + 1))}\$/p" "$root/out"; }
dump_holds() { dump "$1" | grep -qF -- "$2" || fail "dump $1 lacks $2"; }
# The texts shown inside each Startup row of dump N, one "LABEL<TAB>TEXT"
# line each: the widgets listed after a row's own line that lie within its
# rectangle.
row_texts() {
  dump "$1" | awk '
    function box(line, parts) {
      match(line, /"geometry":\[[-0-9,]+\]/)
      split(substr(line, RSTART + 12, RLENGTH - 13), parts, ",")
      x = parts[1] + 0; y = parts[2] + 0; w = parts[3] + 0; h = parts[4] + 0
    }
    /"class":"StartupRow"/ {
      match($0, /"name":"[^"]*"/); row = substr($0, RSTART + 8, RLENGTH - 9)
      box($0); rx = x; ry = y; rw = w; rh = h; next
    }
    row != "" {
      box($0)
      if (x < rx || y < ry || x + w > rx + rw || y + h > ry + rh) { row = ""; next }
      if (match($0, /"text":"[^"]+"/)) print row "\t" substr($0, RSTART + 8, RLENGTH - 9)
    }'
}
# The labels of the Startup rows of dump N, top to bottom as they are shown
# (a reused row widget may show any entry).
rows() {
  dump "$1" | grep -F '"class":"StartupRow"' |
    sed 's/.*"name":"\([^"]*\)".*"geometry":\[[-0-9]*,\([-0-9]*\),.*/\2 \1/' | sort -n | cut -d' ' -f2 |
    tr '\n' ' '
}
# A launch agent's property list: PATH LABEL PROGRAM.
agent() {
  mkdir -p "$(dirname "$1")"
  cat >"$1" <<PLIST
<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>Label</key><string>$2</string>
  <key>Program</key><string>$3</string>
</dict>
</plist>
PLIST
}

export HOME=$root/home
mkdir -p "$HOME/.config"
sysroot=$root/sysroot
agents=$HOME/Library/LaunchAgents
agent "$agents/com.example.updater.plist" com.example.updater /Applications/Gone.app/Contents/MacOS/Gone
agent "$agents/org.example.shell.plist" org.example.shell /bin/sh
agent "$sysroot/Library/LaunchAgents/com.vendor.sync.plist" com.vendor.sync /bin/true

"$drive" --sysroot "$sysroot" page Startup wait-idle dump click-in com.example.updater "Move to Trash" \
  answer "Move to Trash" wait-idle dump click "Find a launch item" type SHELL dump >"$root/out" 2>"$root/err"
code=$?
[ "$code" = 0 ] || fail "exit $code; stderr: $(cat "$root/err")"

# Before: three rows, by label.
[ "$(rows 1)" = "com.example.updater com.vendor.sync org.example.shell " ] || fail "rows before: $(rows 1)"
row_texts 1 >"$root/rows1"
[ "$(grep -F 'Program not found' "$root/rows1" | cut -f1)" = com.example.updater ] ||
  fail "Program not found on: $(grep -F 'Program not found' "$root/rows1" | cut -f1 | tr '\n' ' ')"
[ "$(grep -P '^com\.vendor\.sync\t(Reveal|Move to Trash)$' "$root/rows1" | cut -f2 | tr '\n' ' ')" = "Reveal " ] ||
  fail "com.vendor.sync offers: $(grep '^com.vendor.sync' "$root/rows1" | cut -f2 | tr '\n' ' ')"
for label in com.example.updater org.example.shell; do
  grep -qP "^$label\tMove to Trash\$" "$root/rows1" || fail "$label offers no Move to Trash"
  grep -qP "^$label\tReveal\$" "$root/rows1" || fail "$label offers no Reveal"
done
grep -qP '^com\.vendor\.sync\tShared agent · /bin/true$' "$root/rows1" || fail "no scope and program on com.vendor.sync"
grep -qP '^com\.example\.updater\tUser agent · /Applications/Gone.app/Contents/MacOS/Gone$' "$root/rows1" ||
  fail "no scope and program on com.example.updater"

# After the move: the status text, the row gone, the file in the home trash.
dump_holds 2 '"text":"Moved com.example.updater to Trash."'
[ "$(rows 2)" = "com.vendor.sync org.example.shell " ] || fail "rows after: $(rows 2)"
trash=$HOME/.local/share/Trash
[ ! -e "$agents/com.example.updater.plist" ] || fail "the agent's file is still in place"
[ -f "$trash/files/com.example.updater.plist" ] || fail "the agent's file is not in the trash"
[ -f "$trash/info/com.example.updater.plist.trashinfo" ] || fail "the trashed file has no trash info"
grep -qx "Path=$agents/com.example.updater.plist" "$trash/info/com.example.updater.plist.trashinfo" ||
  fail "trash info: $(cat "$trash/info/com.example.updater.plist.trashinfo")"
[ ! -e "$HOME/Library/Logs/Velmoret/operations.log" ] || fail "an operations log was written"

# The search looks at labels, case ignored.
[ "$(rows 3)" = "org.example.shell " ] || fail "rows for SHELL: $(rows 3)"

journey_end "startup journeys"
