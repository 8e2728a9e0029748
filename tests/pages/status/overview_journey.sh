#!/usr/bin/env bash
# Journey through the Overview page with velmoret-drive: the startup
# volume and the four live metrics once two samples are in, then the
# "Start here" link to Analyze.
# usage: overview_journey.sh PATH-OF-velmoret-drive
set -u
drive=$1
. "$(dirname "$0")/journey_home.sh"

drive_run "$root/out" page Overview wait-sample 2 dump click-in overview.startHere Analyze dump

HERE=$here python3 - "$root/out" <<'PY'
import os, re, sys
sys.path.insert(0, os.environ["HERE"])
from dumps import Checks, named, read, shown

dumps, _ = read(sys.argv[1])
check = Checks("overview journey")
check.that(len(dumps) == 2, f"{len(dumps)} dumps, wanted 2")
if len(dumps) < 2:
    check.end()
overview, analyze = dumps

size = r"(Zero KB|1 byte|[\d.,]+ (bytes|KB|MB|GB|TB|PB))"
free = shown(overview, "overview.free")
check.that(free is not None and re.fullmatch(size, free), f"free space reads {free!r}")
check.that(shown(overview, "overview.available") == "available", "no \"available\"")
check.that(any(r["class"] == "QProgressBar" for r in named(overview, "Volume usage")), "no Volume usage bar")
used = shown(overview, "overview.used")
check.that(used is not None and re.fullmatch(size + " used", used), f"used reads {used!r}")
total = shown(overview, "overview.total")
check.that(total is not None and re.fullmatch(size + " total", total), f"total reads {total!r}")

cpu = shown(overview, "metric.CPU")
check.that(cpu is not None and re.fullmatch(r"\d+%", cpu), f"CPU reads {cpu!r}")
memory = shown(overview, "metric.Memory in use")
check.that(memory is not None and re.fullmatch(size, memory), f"Memory in use reads {memory!r}")
for title in ("Network ↓", "Network ↑"):
    rate = shown(overview, f"metric.{title}")
    check.that(rate is not None and re.fullmatch(size + "/s", rate), f"{title} reads {rate!r}")

check.that(any(r.get("text") == "Map your home folder" for r in analyze), "no Analyze landing")
tabs = named(analyze, "tab.analyze")
check.that(len(tabs) == 1 and tabs[0]["checked"], f"tab.analyze is {tabs}")
check.that(not named(analyze, "overviewPage"), "the Overview page still shows")
check.end()
PY
