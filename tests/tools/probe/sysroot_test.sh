#!/usr/bin/env bash
# velmoret-probe --sysroot DIR: the system folders are read under DIR.
# usage: sysroot_test.sh PATH-OF-velmoret-probe
set -u
probe=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
export HOME=$root/home
mkdir -p "$HOME" "$root/sys/Applications/Fixture.app/Contents"
cat >"$root/sys/Applications/Fixture.app/Contents/Info.plist" <<'PLIST'
<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>CFBundleIdentifier</key><string>com.example.fixture</string>
<key>CFBundleName</key><string>Fixture</string>
</dict></plist>
PLIST
status=0
out=$("$probe" --sysroot "$root/sys" apps) || { echo "apps failed"; status=1; }
grep -qF "\"url\":\"$root/sys/Applications/Fixture.app\"" <<<"$out" || { echo "no fixture app in: $out"; status=1; }
"$probe" --sysroot 2>"$root/err" && { echo "--sysroot without a folder ran"; status=1; }
grep -qF "velmoret-probe: --sysroot needs a folder" "$root/err" || { echo "no usage message"; status=1; }
[ $status = 0 ] && echo "velmoret-probe --sysroot checks passed"
exit $status
