#!/usr/bin/env bash
# Journey through the menu-bar panel with velmoret-drive: its lines and
# items, Wipe Mode started there and ended there, and Ctrl+Q quitting.
# usage: panel_journey.sh PATH-OF-velmoret-drive
set -u
drive=$1
. "$(dirname "$0")/journey_home.sh"

drive_run "$root/out" wait-sample 2 panel dump click "Wipe Mode" dump page Tools dump panel dump click "End Wipe Mode" \
  panel key Ctrl+Q

HERE=$here python3 - "$root/out" <<'PY'
import os, re, sys
sys.path.insert(0, os.environ["HERE"])
from dumps import Checks, read

dumps, others = read(sys.argv[1])
check = Checks("panel journey")
check.that(len(dumps) == 4, f"{len(dumps)} dumps, wanted 4")
if len(dumps) < 4:
    check.end()
opened, covered, tools, reopened = dumps

def panel(dump):
    """The panel's lines and items in order, and the Stay Awake choices."""
    items, choices = [], []
    for r in dump:
        if r.get("window") != "menuPanel":
            continue
        if r.get("class") == "action" and r.get("menu") == "Stay Awake":
            choices.append(r["text"])
        elif r.get("class") in ("QLabel", "MenuItemButton"):
            items.append(r["text"])
    return items, choices

items, choices = panel(opened)
check.that(len(items) == 6, f"panel items {items}")
if len(items) == 6:
    check.that(re.fullmatch(r"Disk free: .+", items[0]) is not None, f"disk line {items[0]!r}")
    check.that(re.fullmatch(r"CPU: \d+%", items[1]) is not None, f"cpu line {items[1]!r}")
    check.that(items[2:] == ["Open Velmoret", "Stay Awake", "Wipe Mode", "Quit Velmoret"], f"items {items[2:]}")
check.that(choices == ["30 Minutes", "1 Hour", "2 Hours", "Until Stopped"], f"Stay Awake choices {choices}")

check.that(any(r.get("window") == "screenCover" for r in covered), "Wipe Mode showed no cover")
check.that(not any(r.get("window") == "menuPanel" for r in covered), "the panel stayed open after a choice")
check.that(any(r.get("class") == "QPushButton" and r.get("text") == "End" for r in tools), "Tools shows no End")
check.that("End Wipe Mode" in panel(reopened)[0], f"the panel offers {panel(reopened)[0]}")
check.that(any("quit" in r for r in others), "no quit was reported")
check.end()
PY
