#!/usr/bin/env bash
# The Updates page driven from a shell with velmoret-drive, as a user would:
# a fake brew under a fixture system root reports wget (two versions
# installed), node (pinned) and the cask firefox; updating wget succeeds with
# a long output, updating firefox fails.
# usage: updates_journey.sh PATH-OF-velmoret-drive
set -u
drive=$1
. "$(dirname "$0")/../../../support/journey.sh"
export HOME=$root/home
mkdir -p "$HOME/.config"

sysroot=$root/sysroot
calls=$root/calls
output=$root/wget-output
mkdir -p "$sysroot/usr/local/bin"
# What `brew upgrade --formula wget` prints: well over 5,000 characters.
{
  echo "==> Upgrading 1 outdated package:"
  echo "wget 1.21.4 -> 1.24.5"
  i=1
  while [ $i -le 90 ]; do
    echo "==> Fetching dependency $i of 90: ghcr.io/v2/homebrew/core/lib$i/blobs/sha256:$(printf '%064d' $i)"
    i=$((i + 1))
  done
  echo "==> Pouring wget--1.24.5.x86_64_linux.bottle.tar.gz"
  echo "🍺  /usr/local/Cellar/wget/1.24.5: 92 files, 4.5MB"
} >"$output"
cat >"$sysroot/usr/local/bin/brew" <<BREW
#!/bin/sh
echo "\$@" >>'$calls'
case "\$*" in
  "outdated --json=v2") cat <<'JSON'
{
  "formulae": [
    {"name": "wget", "installed_versions": ["1.21.3", "1.21.4"], "current_version": "1.24.5",
     "pinned": false, "pinned_version": null},
    {"name": "node", "installed_versions": ["20.11.0"], "current_version": "21.6.1",
     "pinned": true, "pinned_version": "20.11.0"}
  ],
  "casks": [
    {"name": "firefox", "installed_versions": ["122.0"], "current_version": "123.0", "pinned": false}
  ]
}
JSON
  ;;
  "upgrade --formula wget") cat '$output' ;;
  "upgrade --cask firefox") echo "Error: download failed"; exit 1 ;;
  *) exit 1 ;;
esac
BREW
chmod +x "$sysroot/usr/local/bin/brew"
if [ "$(wc -c <"$output")" -le 5000 ]; then
  fail "the fixture output is too short"
  journey_end "updates journey"
fi

"$drive" --sysroot "$sysroot" page Updates dump click "Check for updates" wait-idle dump \
  click-in wget "Review update" answer Update wait-idle dump \
  click-in firefox "Review update" answer Update wait-idle dump >"$root/out" 2>"$root/err"
code=$?
if [ "$code" != 0 ]; then
  fail "exit $code: $(cat "$root/err")"
  journey_end "updates journey"
fi

# The dumps are read in Python; it prints each failed check and exits with
# their number.
python3 - "$root/out" "$output" "$calls" <<'PY'
import json, sys

failures = 0
def check(condition, message):
    global failures
    if not condition:
        print(f"FAIL (updates journey): {message}", file=sys.stderr)
        failures += 1

dumps = []
with open(sys.argv[1], encoding="utf-8") as out:
    for line in out:
        line = line.strip()
        if not line:
            continue
        record = json.loads(line)
        if set(record) == {"dump"}:
            dumps.append([])
        elif dumps and "class" in record:
            dumps[-1].append(record)
if len(dumps) != 4:
    print(f"FAIL (updates journey): {len(dumps)} dumps, wanted 4", file=sys.stderr)
    sys.exit(1)
before, checked, updated, failed = dumps

def texts(dump):
    return [r["text"] for r in dump if r.get("text")]
def row(dump, name):
    found = [r for r in dump if r.get("objectName") == "packageRow" and r.get("name") == name]
    return found[0] if found else None
def inside(dump, outer):
    x, y, w, h = outer["geometry"]
    def within(r):
        rx, ry, rw, rh = r["geometry"]
        return r is not outer and x <= rx and y <= ry and rx + rw <= x + w and ry + rh <= y + h
    return [r for r in dump if "geometry" in r and within(r)]
def status(dump):
    for r in dump:
        if r.get("objectName") == "statusText":
            return r.get("text")
    return None

check("Check installed Homebrew packages" in texts(before), "no introduction before the check")
check(row(before, "wget") is None, "rows before any check")

for title in ("Formulae", "Casks"):
    check(title in texts(checked), f"no section {title}")
check("Check installed Homebrew packages" not in texts(checked), "the introduction stays after the check")
wget = row(checked, "wget")
check(wget is not None, "no wget row")
if wget:
    check("1.21.3, 1.21.4 → 1.24.5" in [r.get("text") for r in inside(checked, wget)], "wget's version line")
    buttons = [r for r in inside(checked, wget) if r.get("name") == "Review update wget"]
    check(len(buttons) == 1 and buttons[0]["enabled"], "wget has no enabled Review update")
node = row(checked, "node")
check(node is not None, "no node row")
if node:
    within = inside(checked, node)
    check("Pinned" in [r.get("text") for r in within], "node is not shown pinned")
    check(not [r for r in within if r.get("name", "").startswith("Review update")], "node offers Review update")
check(row(checked, "firefox") is not None, "no firefox row")

with open(sys.argv[2], encoding="utf-8") as f:
    expected = f.read().strip()[-1300:]
check(row(updated, "wget") is None, "wget is still listed after its update")
check(row(updated, "node") is not None, "node left with wget")
check(status(updated) == expected,
      f"status after wget is not the output's last 1300 characters: {status(updated)!r:.200}")
check(len(expected) == 1300, "the fixture output is too short")

check(status(failed) == "Error: download failed", f"status after firefox: {status(failed)!r}")
check(row(failed, "firefox") is not None, "firefox left the list after a failed update")

with open(sys.argv[3], encoding="utf-8") as f:
    calls = [line.rstrip("\n") for line in f]
check(calls[-2:] == ["upgrade --formula wget", "upgrade --cask firefox"], f"brew calls: {calls}")
sys.exit(min(failures, 100))
PY
failures=$((failures + $?))
journey_end "updates journey"
