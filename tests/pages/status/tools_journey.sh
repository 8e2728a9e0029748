#!/usr/bin/env bash
# Journey through the Tools page and the Doctor sheet with velmoret-drive,
# with no login manager to ask for Stay Awake (the system bus at a dead
# address), Stay Awake keeping display and tasks and a two-minute Wipe Mode.
# usage: tools_journey.sh PATH-OF-velmoret-drive PROJECT-VERSION
set -u
drive=$1
version=$2
. "$(dirname "$0")/journey_home.sh"
export DBUS_SYSTEM_BUS_ADDRESS=unix:path=$root/no-bus
printf '{"keepScreenOnMode": "Display and tasks", "cleanScreenSeconds": 120}\n' >"$HOME/.config/Velmoret.json"

drive_run "$root/out" page Tools wait-sample 1 dump click-in "Stay Awake" Start dump click-in "Wipe Mode" Start dump \
  key Escape dump click "Open Doctor" dump click "Copy Diagnostics" clipboard click Done dump

# After a Clean scan (on an empty system root: the machine's own logs are no
# part of the fixture) the Doctor counts the scan's restricted locations.
mkdir -p "$root/sys" "$HOME/Library/Caches/com.example.app"
head -c 100000 /dev/zero >"$HOME/Library/Caches/com.example.app/data.bin"
drive_run "$root/scanned" --sysroot "$root/sys" page Clean click "Scan your Mac" wait-idle page Tools \
  click "Open Doctor" dump

HERE=$here VERSION=$version SCANNED=$root/scanned python3 - "$root/out" <<'PY'
import os, re, sys
sys.path.insert(0, os.environ["HERE"])
from dumps import Checks, read, shown

dumps, others = read(sys.argv[1])
check = Checks("tools journey")
check.that(len(dumps) == 6, f"{len(dumps)} dumps, wanted 6")
if len(dumps) < 6:
    check.end()
idle, refused, covered, uncovered, doctor, closed = dumps

def texts(dump):
    return {r.get("text") for r in dump} | {r.get("name") for r in dump}

def buttons(dump, title):
    return [r for r in dump if r.get("class") == "QPushButton" and r.get("text") == title]

check.that("Display and tasks" in texts(idle), "the Stay Awake card does not name its mode")
check.that(any(r.get("objectName") == "Duration" and r.get("text") == "30 min" for r in idle), "the picker is not on 30 min")
check.that("Turns every display black for 120 seconds so you can wipe it. Escape ends it early." in texts(idle),
           "no Wipe Mode line of 120 seconds")

check.that(shown(refused, "tools.error") == "macOS refused the sleep assertion.", "no refusal shown")
check.that(len(buttons(refused, "Stop")) == 0 and len(buttons(refused, "Start")) == 2, "the card did not stay idle")

check.that(any(r.get("window") == "screenCover" for r in covered), "no cover window")
check.that(len(buttons(covered, "End")) == 1, "no End button while covered")
check.that(not any(r.get("window") == "screenCover" for r in uncovered), "Escape left the cover")
check.that(len(buttons(uncovered, "End")) == 0 and len(buttons(uncovered, "Start")) == 2, "Start did not come back")

report = shown(doctor, "doctorReport")
check.that(report is not None, "no report in the sheet")
lines = (report or "").split("\n")
check.that(len(lines) == 7, f"{len(lines)} report lines")
if len(lines) == 7:
    pretty = ""
    for line in open("/etc/os-release", encoding="utf-8"):
        if line.startswith("PRETTY_NAME="):
            pretty = line.split("=", 1)[1].strip().strip('"')
    check.that(lines[0] == "Velmoret " + os.environ["VERSION"], f"version line {lines[0]!r}")
    check.that(lines[1] == "macOS " + pretty, f"system line {lines[1]!r}")
    check.that(lines[2] == f"{os.sysconf('SC_NPROCESSORS_CONF')} CPU cores", f"cores line {lines[2]!r}")
    check.that(re.fullmatch(r"Memory: .+ used of .+", lines[3]) is not None, f"memory line {lines[3]!r}")
    check.that(re.fullmatch(r"Disk: .+ available of .+", lines[4]) is not None, f"disk line {lines[4]!r}")
    check.that(lines[5].startswith("Battery: "), f"battery line {lines[5]!r}")
    check.that(lines[6] == "Disk Access: Clean scan pending", f"disk access line {lines[6]!r}")
clipboard = [r["clipboard"] for r in others if "clipboard" in r]
check.that(clipboard == [report], f"the clipboard holds {clipboard!r}")
check.that(not any(r.get("objectName") == "doctorReport" for r in closed), "Done left the sheet open")

scanned, _ = read(os.environ["SCANNED"])
after = (shown(scanned[0], "doctorReport") or "").split("\n") if scanned else []
check.that(after[-1:] == ["Disk Access: 0 restricted scan locations"], f"after a scan the report ends {after[-1:]!r}")

log = os.path.join(os.environ["HOME"], "Library/Logs/Velmoret/operations.log")
check.that(not os.path.exists(log), "an operations log was written")
check.end()
PY
