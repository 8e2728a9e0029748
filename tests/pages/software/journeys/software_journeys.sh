#!/usr/bin/env bash
# The software section driven from a shell with velmoret-drive, as a user
# would: removing an app with its data, Homebrew formulae and a cask app
# under a fixture system root, and the section without Homebrew.
# usage: software_journeys.sh PATH-OF-velmoret-drive
set -u
drive=$1
. "$(dirname "$0")/../../../support/journey.sh"
fresh() {
  case=$1
  export HOME=$root/$1/home
  mkdir -p "$HOME/.config"
}
run() {
  "$drive" "$@" >"$root/out" 2>"$root/err"
  code=$?
  [ "$code" = 0 ] || fail "exit $code; stderr: $(cat "$root/err")"
}
# The lines of dump N.
dump() { sed -n "/^{\"dump\":$1}\$/,/^{\"dump\":$(($1 + 1))}\$/p" "$root/out"; }
dump_holds() { dump "$1" | grep -qF -- "$2" || fail "dump $1 lacks $2"; }
dump_lacks() { ! dump "$1" | grep -qF -- "$2" || fail "dump $1 shows $2"; }
# An application bundle: FOLDER NAME IDENTIFIER VERSION.
bundle() {
  mkdir -p "$1/$2.app/Contents"
  cat >"$1/$2.app/Contents/Info.plist" <<PLIST
<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>CFBundleIdentifier</key><string>$3</string>
  <key>CFBundleName</key><string>$2</string>
  <key>CFBundleShortVersionString</key><string>$4</string>
</dict>
</plist>
PLIST
}
# A file of 10,000 bytes, so sizes do not depend on how folders are allocated.
data() {
  mkdir -p "$(dirname "$1")"
  head -c 10000 /dev/zero >"$1"
}
trash=.local/share/Trash

# Removal: the cache is preselected, App support is chosen by hand.
fresh removal
bundle "$HOME/Applications" Foo com.example.foo 1.2
data "$HOME/Library/Caches/com.example.foo/c"
data "$HOME/Library/Application Support/Foo/s"
run page Apps wait-idle wait-text KB dump click-in Foo Remove wait-idle dump click "Select App support" \
  answer "Move to Trash" wait-idle dump
dump_holds 1 '"name":"Foo"'
dump_holds 1 '"text":"1.2"'
dump_holds 1 '"text":"Unknown"'
dump 1 | grep -qE '"objectName":"applicationsTitle".*"text":"APPLICATIONS · 1 · [0-9.]+ KB"' || fail "no title with a size"
dump 1 | grep -qE '"objectName":"bundleSize".*"text":"[0-9.]+ KB"' || fail "no bundle size"
dump 1 | grep -qE '"objectName":"dataSize".*"text":"[0-9.]+ KB"' || fail "no data size"
dump_lacks 1 '"text":"…"'
dump_holds 2 '"text":"Remove Foo?"'
dump 2 | grep -F '"objectName":"Select Cache"' | grep -qF '"checked":true' || fail "the cache is not preselected"
dump 2 | grep -F '"objectName":"Select App support"' | grep -qF '"checked":false' || fail "App support is preselected"
dump_holds 3 '"text":"3 items moved to Trash."'
dump_holds 3 '"text":"No removable applications found in /Applications or ~/Applications."'
for item in Foo.app com.example.foo Foo; do
  [ -e "$HOME/$trash/files/$item" ] || fail "$item is not in the trash"
  [ -f "$HOME/$trash/info/$item.trashinfo" ] || fail "$item has no trash info"
done
log=$HOME/Library/Logs/Velmoret/operations.log
[ "$(wc -l <"$log")" = 1 ] || fail "the log holds $(wc -l <"$log") lines"
grep -qE '^\[[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9:]{8}\] \[uninstall run=[0-9a-f]{8}\] REMOVED Foo \(3 items, 0 failures\)$' "$log" ||
  fail "log line: $(cat "$log")"

# Homebrew: formulae jq and wget, and Bar.app installed by the cask bar.
fresh homebrew
sysroot=$root/homebrew/sysroot
calls=$root/homebrew/calls
bundle "$sysroot/Applications" Bar com.example.bar 2.0
mkdir -p "$sysroot/usr/local/bin"
cat >"$sysroot/usr/local/bin/brew" <<BREW
#!/bin/sh
echo "\$@" >>'$calls'
case "\$1 \$2" in
  "list --formula") printf 'jq 1.7.1\nwget 1.24.5\n' ;;
  "info --cask") echo '{"casks":[{"token":"bar","artifacts":[{"app":["Bar.app"]}]}]}' ;;
  "uninstall --formula") echo "Uninstalling /usr/local/Cellar/\$3... (12 files)" ;;
  "uninstall --cask") rm -rf '$sysroot/Applications/Bar.app'; echo "==> Uninstalling Cask \$3" ;;
  *) exit 1 ;;
esac
BREW
chmod +x "$sysroot/usr/local/bin/brew"
run --sysroot "$sysroot" page Apps wait-idle click "Homebrew formulae · 2" dump click-in jq Remove \
  answer Uninstall wait-idle dump click-in Bar Remove wait-idle answer "Move to Trash" wait-idle dump
dump_holds 1 '"name":"jq"'
dump_holds 1 '"name":"wget"'
dump_holds 2 '"text":"Uninstalling /usr/local/Cellar/jq... (12 files)"'
dump_holds 2 '"name":"Homebrew formulae · 1"'
dump_lacks 2 '"name":"jq"'
dump_holds 3 '"text":"1 item moved to Trash."'
[ ! -e "$sysroot/Applications/Bar.app" ] || fail "Bar.app is still there"
[ ! -e "$HOME/$trash/files/Bar.app" ] || fail "Bar.app went to the trash"
grep -qx "uninstall --formula jq" "$calls" || fail "no formula uninstall: $(cat "$calls")"
grep -qx "uninstall --cask bar" "$calls" || fail "no cask uninstall: $(cat "$calls")"
grep -qE '\[uninstall run=[0-9a-f]{8}\] REMOVED Bar \(1 items, 0 failures\)$' "$HOME/Library/Logs/Velmoret/operations.log" ||
  fail "no log line for Bar"

# Without Homebrew: an empty system root, so no brew of this machine is found.
fresh nobrew
bundle "$HOME/Applications" Foo com.example.foo 1.2
mkdir -p "$root/nobrew/empty"
run --sysroot "$root/nobrew/empty" page Updates click "Check for updates" dump page Apps wait-idle \
  click "Find an app" type EXAMPLE.FO dump page Startup dump
dump_holds 1 '"text":"Homebrew was not found in /opt/homebrew/bin or /usr/local/bin."'
dump_holds 1 '"text":"Check installed Homebrew packages"'
dump_lacks 2 'Homebrew formulae'
dump_holds 2 '"name":"Foo"'
dump_holds 3 '"name":"Open Login Items"'
dump_holds 3 '"name":"Find a launch item"'

journey_end "software journeys"
