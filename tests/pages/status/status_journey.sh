#!/usr/bin/env bash
# Journey through the Status page with velmoret-drive: two processes of our
# own, 40 and 80 MB, found by a search and sorted by memory both ways.
# usage: status_journey.sh PATH-OF-velmoret-drive
set -u
drive=$1
pids=()
journey_cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
}
. "$(dirname "$0")/journey_home.sh"

# The search finds every process of these names on the machine, so runs of
# this journey (from other build trees too) take turns through this lock.
exec 9>"${TMPDIR:-/tmp}/velmoret-vfix.lock"
if ! flock -w 240 9; then
  echo "FAIL: another run held the vfix lock for four minutes" >&2
  exit 1
fi

# perl names itself after $0, which ps reports as the command's name.
perl -e '$0 = "vfixA"; my $x = "a" x 40_000_000; sleep 300' 9>&- & pids+=($!)
perl -e '$0 = "vfixB"; my $x = "b" x 80_000_000; sleep 300' 9>&- & pids+=($!)
# On a busy machine perl may take a while to rename itself and fill its
# memory: wait until both are asleep under their names, at most 30 s.
for _ in $(seq 60); do
  ready=0
  for pid in "${pids[@]}"; do
    read -r name state < <(ps -o comm=,state= -p "$pid")
    case "$name $state" in vfix?\ S*) ready=$((ready + 1)) ;; esac
  done
  [ "$ready" = 2 ] && break
  sleep 0.5
done

drive_run "$root/out" page Status wait-sample 2 dump click "Search processes" type vfix dump click MEM dump \
  click "Search processes" dump

HERE=$here python3 - "$root/out" <<'PY'
import os, re, sys
sys.path.insert(0, os.environ["HERE"])
from dumps import Checks, read, rows, shown

dumps, _ = read(sys.argv[1])
check = Checks("status journey")
check.that(len(dumps) == 4, f"{len(dumps)} dumps, wanted 4")
if len(dumps) < 4:
    check.end()
first, searched, by_memory, hidden = dumps

def header(dump):
    for r in dump:
        m = re.fullmatch(r"NAME \((\d+)\)", r.get("text") or "")
        if m:
            return int(m.group(1))
    return None

def names(dump):
    return [cells[0] for cells in rows(dump, "processRows")]

for title in ("CPU", "Memory"):
    value = shown(first, f"reading.{title}.value")
    check.that(value is not None and re.fullmatch(r"\d+%", value), f"{title} reads {value!r}")
disk = shown(first, "reading.Disk.value")
check.that(disk is not None and disk.endswith(" free"), f"Disk reads {disk!r}")
network = shown(first, "reading.Network.value")
check.that(network is not None and network.endswith("/s"), f"Network reads {network!r}")
check.that(shown(first, "reading.Fans.value") == "Auto", "Fans does not read Auto")
score = shown(first, "health.score")
check.that(score is not None and score.isdigit(), f"score {score!r}")
check.that(bool(shown(first, "health.label")), "no health label")
uptime = shown(first, "health.uptime")
check.that(uptime is not None and uptime.startswith("Up "), f"uptime {uptime!r}")
count = header(first)
check.that(count is not None and count >= 2, f"header counts {count}")
# Only the rows in view are dumped: the page scrolls, the table does not.
check.that(0 < len(names(first)) <= (count or 0), f"{len(names(first))} rows in view under a count of {count}")

check.that(header(searched) == 2, f"the search counts {header(searched)}")
check.that(names(searched) == ["vfixB", "vfixA"], f"searched rows {names(searched)}")
check.that(any(r.get("objectName") == "processSearch" for r in searched), "no search field")
check.that(names(by_memory) == ["vfixA", "vfixB"], f"rows by memory ascending {names(by_memory)}")
check.that((header(hidden) or 0) > 2 and len(names(hidden)) > 2,
           f"{header(hidden)} rows, {len(names(hidden))} in view after hiding the search")
check.that(not any(r.get("objectName") == "processSearch" for r in hidden), "the search field stays")
check.end()
PY
