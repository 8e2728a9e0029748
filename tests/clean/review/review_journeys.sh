#!/usr/bin/env bash
# The Clean review from a shell, as a user goes through it: a scan, the
# review, a selection and a removal, in both removal modes, with an open
# app that holds a cache; quitting a running AppImage; the row menus; a
# location the scan may not read.
# usage: review_journeys.sh PATH-OF-velmoret-drive PATH-OF-velmoret-probe
set -u
drive=$1
probe=$2
. "$(dirname "$0")/../../support/journey.sh"
# An empty system root: the machine's own /var/log is no part of the fixture.
mkdir -p "$root/sys"
sleeper=
journey_cleanup() {
  [ -n "$sleeper" ] && kill -9 $sleeper 2>/dev/null
}
# The user the drive runs as; empty: this one.
as_user=()
run() {
  "${as_user[@]}" "$drive" --sysroot "$root/sys" "$@" >"$root/out" 2>"$root/err"
  code=$?
  [ "$code" = 0 ] || fail "exit $code; stderr: $(cat "$root/err")"
}
# The lines of dump K.
dump_of() { awk -v k="{\"dump\":$1}" '/^\{"dump":/ { on = ($0 == k); next } on' "$root/out"; }
holds() { dump_of "$1" | grep -qF -- "$2" || fail "dump $1 holds no $2"; }
lacks() { ! dump_of "$1" | grep -qF -- "$2" || fail "dump $1 holds $2"; }
# The line of dump K for the control named NAME.
control() { dump_of "$1" | grep -F -- "\"name\":\"$2\"" | head -1; }
exists() { [ -e "$HOME/$1" ] || fail "~/$1 is gone"; }
gone() { [ ! -e "$HOME/$1" ] || fail "~/$1 remains"; }

# Files of a given size in a folder, written for real so they take blocks.
fill() {
  mkdir -p "$HOME/$1"
  head -c "$2" /dev/zero >"$HOME/$1/${3:-data.bin}"
}
fixture() {
  case=$1
  export HOME=$root/$1
  mkdir -p "$HOME/.config"
  fill .cache/pip 3000000
  mkdir -p "$HOME/Library/Logs"
  head -c 40000 /dev/zero >"$HOME/Library/Logs/editor.log.1"
  touch -d '10 days ago' "$HOME/Library/Logs/editor.log.1"
  fill .npm/_cacache 2000000
  fill Library/Caches/pnpm/v3 300000
  fill Library/Caches/com.google.Chrome 1500000
  fill Library/Caches/com.example.editor 700000
  mkdir -p "$HOME/Downloads"
  head -c 500000 /dev/zero >"$HOME/Downloads/setup.dmg"
  mkdir -p "$HOME/.local/share/Trash/files" "$HOME/.local/share/Trash/info"
  head -c 100000 /dev/zero >"$HOME/.local/share/Trash/files/old.txt"
  printf '[Trash Info]\nPath=%s/old.txt\nDeletionDate=2026-01-01T10:00:00\n' "$HOME" \
    >"$HOME/.local/share/Trash/info/old.txt.trashinfo"
  fill Parallels/win.pvm 800000
  "$probe" --sysroot "$root/sys" clean-scan >"$root/scan"
}
# What the scan measured for the item at display path P.
bytes_of() {
  grep -F "\"path\":\"$1\"" "$root/scan" | head -1 | sed 's/.*"bytes":\([0-9]*\).*/\1/'
}
title_of() {
  grep -F "\"path\":\"$1\"" "$root/scan" | head -1 | sed 's/.*"title":"\([^"]*\)".*/\1/'
}
label() { "$probe" bytes "$1"; }
count_in() { grep -cF "\"group\":\"$1\"" "$root/scan"; }
items() { if [ "$1" = 1 ]; then echo "1 item"; else echo "$1 items"; fi; }
oplog() { cat "$HOME/Library/Logs/Velmoret/operations.log" 2>/dev/null; }

# Journey 1: delete what the scan suggests and one more.
fixture delete
pip=$(bytes_of "~/.cache/pip")
log=$(bytes_of "~/Library/Logs/editor.log.1")
npm=$(bytes_of "~/.npm/_cacache")
npm_title=$(title_of "~/.npm/_cacache")
pip_title=$(title_of "~/.cache/pip")
log_title=$(title_of "~/Library/Logs/editor.log.1")
sum=$((pip + log + npm))
run click "Scan your Mac" wait-idle key Return dump click "Developer caches" click "Select $npm_title" dump \
  click "Delete $(label $sum)" dump answer "Permanently delete" wait-idle dump
holds 1 '"objectName":"reviewTitle","name":"Review"'
holds 1 "\"text\":\"$(label $((pip + log))) selected\""
holds 1 ' free afterwards"'
holds 1 "\"text\":\"$(items "$(count_in "Developer caches")")\""
holds 1 "\"text\":\"$(items "$(count_in "App caches")")\""
holds 2 '"text":"3 selected"'
holds 3 '"text":"Permanently delete 3 selected items?"'
holds 3 "$pip_title, $npm_title, $log_title. These files cannot be restored from Trash."
holds 4 '"text":"3 items deleted.'
holds 4 '"text":"0 selected"'
dump_of 4 | grep -F '"name":"Select items to clean"' | grep -qF '"enabled":false' ||
  fail "the remove button is not a disabled \"Select items to clean\""
control 4 "Clear selection" | grep -qF '"checked":true' || fail "None is not the active preset"
gone .cache/pip
gone .npm/_cacache
gone Library/Logs/editor.log.1
exists Library/Caches/pnpm/v3
exists Library/Caches/com.google.Chrome
exists Downloads/setup.dmg
exists Parallels/win.pvm
[ "$(oplog | grep -c 'session started')" = 1 ] || fail "not one clean session"
[ "$(oplog | grep -c ' REMOVED ')" = 3 ] || fail "not three REMOVED lines"
oplog | grep -F 'session ended' | grep -qF ", 3 items, $(label $sum)" || fail "the end line lacks 3 items, $(label $sum)"

# Journey 2: Trash mode, with the editor running and holding its cache.
fixture trash
printf '{"cleanRemoval": "trash"}\n' >"$HOME/.config/Velmoret.json"
app=$HOME/Applications/Editor.app/Contents
mkdir -p "$app/MacOS"
cp /bin/sleep "$app/MacOS/Editor"
cat >"$app/Info.plist" <<PLIST
<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>CFBundleIdentifier</key><string>com.example.editor</string>
<key>CFBundleName</key><string>Editor</string>
<key>CFBundleExecutable</key><string>Editor</string>
</dict></plist>
PLIST
"$app/MacOS/Editor" 600 &
sleeper=$!
started "$sleeper" "$app/MacOS/Editor"
"$probe" --sysroot "$root/sys" clean-scan >"$root/scan"
editor=$(bytes_of "~/Library/Caches/com.example.editor")
editor_title=$(title_of "~/Library/Caches/com.example.editor")
held="Editor holds $(label "$editor")"
run click "Scan your Mac" wait-idle key Return dump click Trash dump \
  click-in "$held" "Quit Editor · $(label "$editor")" answer Quit wait-idle dump
holds 1 "\"name\":\"$held\""
holds 1 '"text":"Open in Editor"'
holds 1 ' free now"'
control 1 "Select $editor_title" | grep -qF '"value":"Unavailable"' || fail "the editor's row is not unavailable"
control 2 "Select Trash" | grep -qF '"value":"Unavailable"' || fail "the Trash group is not unavailable"
lacks 3 "\"name\":\"$held\""
control 3 "Select $editor_title" | grep -qF '"value":"Unselected"' || fail "the editor's row cannot be chosen"
kill -0 "$sleeper" 2>/dev/null && fail "the editor still runs"
sleeper=
pip=$(bytes_of "~/.cache/pip")
log=$(bytes_of "~/Library/Logs/editor.log.1")
run click "Scan your Mac" wait-idle key Return click "Select $editor_title" dump \
  click "Move to Trash $(label $((pip + log + editor)))" answer "Move to Trash" wait-idle dump
holds 1 '"text":"Review"'
holds 2 '"text":"3 items moved to Trash.'
trash=$HOME/.local/share/Trash
for name in pip editor.log.1 com.example.editor; do
  [ -e "$trash/files/$name" ] || fail "$name is not in the Trash"
  [ -e "$trash/info/$name.trashinfo" ] || fail "$name has no .trashinfo"
done
[ "$(oplog | grep -c ' TRASHED ')" = 3 ] || fail "not three TRASHED lines"

# A running AppImage holds itself. Quitting it ends the image and scans
# again; a server started from it, which inherited its name, runs on. An
# image that ignores the request is still running.
fixture appimage
image=$HOME/Downloads/Tool.AppImage
cp /bin/sleep "$image"
cp /bin/sleep "$HOME/server"
"$image" 600 &
running=$!
APPIMAGE=$image APPDIR=/tmp/.mount_Tool1a2b "$HOME/server" 600 &
server=$!
sleeper="$running $server"
started "$running" "$image"
started "$server" "$HOME/server"
"$probe" --sysroot "$root/sys" clean-scan >"$root/scan"
tool=$(label "$(bytes_of "~/Downloads/Tool.AppImage")")
held="Tool.AppImage holds $tool"
run click "Scan your Mac" wait-idle key Return click "Installer files" dump \
  click-in "$held" "Quit Tool.AppImage · $tool" answer Quit wait-idle click "Installer files" dump
control 1 "Select Tool.AppImage" | grep -qF '"value":"Unavailable"' || fail "the image's row is not unavailable"
lacks 2 "\"name\":\"$held\""
control 2 "Select Tool.AppImage" | grep -qF '"value":"Unselected"' || fail "the image's row cannot be chosen"
ended=
for _ in $(seq 50); do
  kill -0 "$running" 2>/dev/null || { wait "$running"; ended=$?; break; }
  sleep 0.1
done
[ "$ended" = 143 ] || fail "the image was not ended by SIGTERM"
[ -n "$ended" ] && sleeper=$server
kill -0 "$server" 2>/dev/null || fail "the server started from the image was ended"
sh -c "trap '' TERM; exec '$image' 600" &
running=$!
sleeper="$sleeper $running"
started "$running" "$image"
run click "Scan your Mac" wait-idle key Return click-in "$held" "Quit Tool.AppImage · $tool" answer Quit \
  wait-text "Tool.AppImage is still running." 10
kill -0 "$running" 2>/dev/null || fail "the image that ignores the request has ended"
kill -0 "$server" 2>/dev/null || fail "the server started from the image was ended"
kill -9 $sleeper 2>/dev/null
sleeper=

# Row menus: copy a path, keep a type, keep one item.
fixture menus
npm_title=$(title_of "~/.npm/_cacache")
pnpm_title=$(title_of "~/Library/Caches/pnpm/v3")
pnpm_type=$(grep -F '"path":"~/Library/Caches/pnpm/v3"' "$root/scan" | head -1)
run click "Scan your Mac" wait-idle key Return click "Developer caches" \
  click-in "Actions for $npm_title" "Copy Path" clipboard \
  click-in "Actions for $pnpm_title" "Always keep every “pnpm Cache”" dump \
  click-in "Actions for $npm_title" "Always keep this" dump
grep -qxF "{\"clipboard\":\"$HOME/.npm/_cacache\"}" "$root/out" || fail "Copy Path did not copy the npm path"
# "excludedPaths" holds the list as JSON text of its own.
excluded() {
  python3 -c 'import json,sys; print("\n".join(json.loads(json.load(open(sys.argv[1])).get("excludedPaths", "[]"))))' \
    "$HOME/.config/Velmoret.json"
}
excluded | grep -qxF 'type:pnpm Cache' || fail "no type:pnpm Cache exclusion"
excluded | grep -qxF "$HOME/.npm/_cacache" || fail "no npm path exclusion"
lacks 1 "\"name\":\"Select $pnpm_title\""
lacks 2 "\"name\":\"Select $npm_title\""
control 2 "Developer caches" >/dev/null
dump_of 2 | grep -qF '"text":"1 item"' || fail "Developer caches does not read 1 item"

# A location this user may not read. Root reads it anyway, so as root the
# drive runs as nobody, in a home that nobody owns.
fixture blocked
mkdir -p "$HOME/Library/Caches/com.example.locked/inner"
if [ "$(id -u)" = 0 ]; then
  chmod 755 "$root"
  chown -R 65534:65534 "$HOME"
  # The checkout may sit where nobody cannot reach (a home of mode 700):
  # nobody runs a copy of the drive, with the bundle it reads beside itself.
  mkdir -m 755 "$root/bin"
  cp "$drive" "$root/bin/"
  cp -R "$(dirname "$drive")/Velmoret_Velmoret.bundle" "$root/bin/"
  chmod -R a+rX "$root/bin"
  drive="$root/bin/$(basename "$drive")"
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups env -u XDG_RUNTIME_DIR)
fi
chmod 000 "$HOME/Library/Caches/com.example.locked"
run click "Scan your Mac" wait-idle key Return dump click "Show locations" dump click "Copy List" clipboard \
  key Escape dump
as_user=()
holds 1 '"text":"Some sizes are estimated or incomplete. 1 locations need Full Disk Access."'
holds 2 '"text":"macOS blocked 1 locations"'
holds 2 '"text":"Needs Full Disk Access · 1"'
holds 2 '"name":"Open Full Disk Access"'
grep -qxF '{"clipboard":"~/Library/Caches/com.example.locked  Permission denied"}' "$root/out" ||
  fail "Copy List did not copy the blocked location"
lacks 3 '"window":"scanDetails"'

journey_end "review journeys"
