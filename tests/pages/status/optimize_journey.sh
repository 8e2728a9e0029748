#!/usr/bin/env bash
# Journey through the Optimize page with velmoret-drive: all 19 tasks run
# for real on a fresh home with an empty system root, then two service
# restarts, one of a process of our own named Spotlight and one of a
# process that does not run here.
# usage: optimize_journey.sh PATH-OF-velmoret-drive
set -u
drive=$1
spotlight=
journey_cleanup() {
  [ -n "$spotlight" ] && kill "$spotlight" 2>/dev/null
}
. "$(dirname "$0")/journey_home.sh"
trap 'exit 1' INT TERM HUP
export LC_ALL=C.UTF-8
mkdir -p "$root/sysroot" "$root/bin"

# A process of ours that killall finds by the service's name. A restart
# ends every process of that name the user runs, so tests that start one
# take turns through this lock. It ends by itself in time should the trap
# never run.
exec 9>"${TMPDIR:-/tmp}/velmoret-spotlight.lock"
if ! flock -w 240 9; then
  echo "FAIL: another test held the Spotlight lock for four minutes" >&2
  exit 1
fi
cp /bin/sleep "$root/bin/Spotlight"
"$root/bin/Spotlight" 600 9>&- &
spotlight=$!
sleep 0.2
if ! kill -0 "$spotlight" 2>/dev/null; then
  echo "FAIL: the Spotlight stand-in did not start" >&2
  exit 1
fi

drive_run "$root/out" --sysroot "$root/sysroot" page Optimize click "Choose tasks" click "Run 19 tasks" \
  wait-idle 120 dump click-in Spotlight Restart answer Restart wait-idle \
  click-in Notifications Restart answer Restart wait-idle dump

# Gone: no such process, or one that has ended and waits to be reaped.
state=$(awk '{print $3}' "/proc/$spotlight/stat" 2>/dev/null)
spotlight_gone=no
[ -z "$state" ] || [ "$state" = Z ] && spotlight_gone=yes

HERE=$here GONE=$spotlight_gone python3 - "$root/out" "$HOME/Library/Logs/Velmoret/operations.log" <<'PY'
import os, re, sys
sys.path.insert(0, os.environ["HERE"])
from dumps import Checks, named, read

CATALOGUE = ["quickLook", "thumbnails", "purgeMemory", "ejectImages", "mailMessages", "quarantine",
             "savedState", "notifications", "spotlightRules", "openWith", "preferences", "permissions",
             "sharedLists", "periodic", "loginItems", "legacyOverrides", "removedCommands", "dnsCache", "dsStore"]
KINDS = {"checkmark.circle.fill": "applied", "minus.circle": "unchanged",
         "arrow.uturn.right.circle": "skipped", "exclamationmark.triangle.fill": "failed"}
ACTIONS = {"applied": "APPLIED", "unchanged": "UNCHANGED", "skipped": "SKIPPED", "failed": "FAILED"}

dumps, _ = read(sys.argv[1])
check = Checks("optimize journey")
check.that(len(dumps) == 2, f"{len(dumps)} dumps, wanted 2")
if len(dumps) < 2:
    check.end()
ran, restarted = dumps

def box(record):
    return record["geometry"]

def inside(record, outer):
    x, y, w, h = box(record)
    ox, oy, ow, oh = box(outer)
    return ox <= x and oy <= y and x + w <= ox + ow and y + h <= oy + oh

def within(dump, outer):
    return [r for r in dump if r is not outer and "geometry" in r and inside(r, outer)]

def one(dump, name, outer=None):
    found = [r for r in named(dump, name) if outer is None or ("geometry" in r and inside(r, outer))]
    return found[0] if len(found) == 1 else None

page = one(ran, "optimizePage")
check.that(page is not None, "no Optimize page in the first dump")
if page is None:
    check.end()

# The rows, by their tasks: where they sit, the outcome's symbol and message.
rows = {}
for raw in CATALOGUE:
    row = one(ran, raw, page)
    if row is None:
        check.that(False, f"no row {raw}")
        continue
    parts = within(ran, row)
    symbols = [r.get("value") for r in parts if r["class"] == "SymbolView"]
    # The whole message is the result's name; what shows may end in "…".
    results = [r.get("name") for r in parts if r.get("objectName") == "result"]
    kind = KINDS.get(symbols[0]) if len(symbols) == 1 else None
    check.that(kind is not None, f"{raw} shows the symbols {symbols}")
    check.that(len(results) == 1, f"{raw} shows {len(results)} results")
    rows[raw] = (box(row)[1], kind, results[0] if results else None)
check.that(len(rows) == 19, f"{len(rows)} rows")
check.that([raw for raw in sorted(rows, key=lambda raw: rows[raw][0])] == [raw for raw in CATALOGUE if raw in rows],
           "the rows are not in catalogue order")

summary = one(ran, "optimizeSummary", page)
m = re.fullmatch(r"Applied (\d+) optimizations · (\d+) unchanged · (\d+) skipped · (\d+) failed",
                 (summary or {}).get("text") or "")
check.that(m is not None, f"summary {summary and summary.get('text')!r}")
applied = None
if m:
    counts = dict(zip(["applied", "unchanged", "skipped", "failed"], map(int, m.groups())))
    applied = counts["applied"]
    check.that(sum(counts.values()) == 19, f"the summary counts {sum(counts.values())} outcomes")
    for kind, count in counts.items():
        shown = sum(1 for _, k, _ in rows.values() if k == kind)
        check.that(shown == count, f"{shown} rows show {kind}, the summary says {count}")

report = (one(ran, "maintenanceReport", page) or {}).get("text") or ""
check.that(re.fullmatch(r"System \d+/\d+ GB RAM · \d+/\d+ GB Disk · Uptime \S.*", report) is not None,
           f"report {report!r}")

# The two tasks that hand in commands: the batch needs programs this
# system root lacks, so it is refused before any prompt.
for raw in ("permissions", "dnsCache"):
    _, kind, message = rows.get(raw, (0, None, None))
    check.that(kind == "skipped", f"{raw} reads {kind}")
    lines = (message or "").split("\n")
    check.that(bool(message) and all(line.endswith(": No such file or directory") for line in lines),
               f"{raw} says {message!r}")

# The restarts.
panel = one(restarted, "Restart a service")
check.that(panel is not None, "no restart panel in the second dump")
details = {}
for title in ("Spotlight", "Notifications", "Clipboard sync", "Keyboard input"):
    card = one(restarted, title, panel) if panel else None
    texts = [r.get("text") for r in within(restarted, card) if r["class"] == "KestrinText"] if card else []
    check.that(len(texts) == 2 and texts[0] == title, f"card {title} shows {texts}")
    details[title] = texts[1] if len(texts) == 2 else None
check.that(details.get("Spotlight") == "Refreshed", f"Spotlight reads {details.get('Spotlight')!r}")
check.that(details.get("Notifications") == "Could not restart the service.",
           f"Notifications reads {details.get('Notifications')!r}")
for title in ("Clipboard sync", "Keyboard input"):
    check.that(details.get(title) == "Restart the service for this login session.",
               f"{title} reads {details.get(title)!r}")
status = (one(restarted, "statusText") or {}).get("text")
check.that(status == "NotificationCenter: no process found", f"status text {status!r}")
check.that(os.environ["GONE"] == "yes", "the Spotlight process still runs")

# The log: one optimize session, its entries one line each in catalogue
# order, matching the rows, and the applied ones counted as its items.
try:
    log = open(sys.argv[2], encoding="utf-8").read().split("\n")
except OSError as error:
    check.that(False, f"no operations log: {error}")
    check.end()
check.that(log[-1] == "", "the log does not end with a line feed")
log = log[:-1]
check.that(len(log) == 21, f"the log holds {len(log)} lines")
check.that(len(log) > 0 and re.fullmatch(r"# .* optimize session started at .* run=[0-9a-f]+ .*", log[0]) is not None,
           f"first line {log[:1]}")
entries = [re.fullmatch(r"\[[0-9-]+ [0-9:]+\] \[optimize run=[0-9a-f]+\] ([A-Z]+) (\w+)(?: \(.*\))?", line)
           for line in log[1:-1]]
check.that(all(entries), "an entry line of another shape")
check.that([e.group(2) for e in entries if e] == CATALOGUE, "the entries are not the catalogue in order")
for e in entries:
    if e and e.group(2) in rows:
        check.that(e.group(1) == ACTIONS.get(rows[e.group(2)][1]), f"{e.group(2)} logged {e.group(1)}")
end = log[-1] if log else ""
check.that(re.fullmatch(r"# .* optimize session ended at .* run=[0-9a-f]+, (\d+) items, Zero KB .*", end) is not None
           and f", {applied} items, Zero KB" in end, f"end line {end!r} for {applied} applied")
check.end()
PY
