#!/usr/bin/env bash
# velmoret-probe clean-remove: a real removal on a fixture home, in both
# modes, with the outcome printed as one JSON line.
# usage: clean_remove_test.sh PATH-OF-velmoret-probe
set -u
probe=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
export HOME=$root/home
unset XDG_CACHE_HOME XDG_CONFIG_HOME XDG_DATA_HOME
mkdir -p "$HOME" "$root/sys"
status=0
fail() { echo "$1"; status=1; }

# Two bundle-named caches: one goes to the Trash, one is removed for good.
for name in com.example.trashed com.example.erased; do
  mkdir -p "$HOME/Library/Caches/$name/blobs"
  head -c 200000 /dev/urandom >"$HOME/Library/Caches/$name/blobs/data"
done
trashed=$HOME/Library/Caches/com.example.trashed
erased=$HOME/Library/Caches/com.example.erased

out=$("$probe" --sysroot "$root/sys" clean-remove --mode trash "$trashed") || fail "trash mode failed: $out"
grep -qF "\"removed\":[\"$trashed\"]" <<<"$out" || fail "trash mode removed something else: $out"
grep -qF '"failures":[]' <<<"$out" || fail "trash mode reported failures: $out"
[ -e "$trashed" ] && fail "the trashed cache is still in place"
trash=$HOME/.local/share/Trash
[ -f "$trash/files/com.example.trashed/blobs/data" ] || fail "the cache is not in the home trash"
grep -qxF "Path=$trashed" "$trash/info/com.example.trashed.trashinfo" || fail "no .trashinfo naming the cache"

out=$("$probe" --sysroot "$root/sys" clean-remove --mode permanent "$erased") || fail "permanent mode failed: $out"
grep -qF "\"removed\":[\"$erased\"]" <<<"$out" || fail "permanent mode removed something else: $out"
grep -qE '"freed":([0-9]+|null)' <<<"$out" || fail "no freed figure: $out"
[ -e "$erased" ] && fail "the erased cache is still in place"
[ -e "$trash/files/com.example.erased" ] && fail "a permanent removal went to the Trash"

# A path that the scan does not offer is named, and nothing is removed.
mkdir -p "$HOME/Documents/keep"
echo precious >"$HOME/Documents/keep/notes.txt"
if "$probe" --sysroot "$root/sys" clean-remove --mode permanent "$HOME/Documents/keep" >"$root/out" 2>"$root/err"; then
  fail "a path that is no candidate was accepted"
fi
grep -qF "$HOME/Documents/keep" "$root/out" "$root/err" || fail "the refusal does not name the path"
[ -f "$HOME/Documents/keep/notes.txt" ] || fail "a path that is no candidate lost data"

[ $status = 0 ] && echo "velmoret-probe clean-remove checks passed"
exit $status
