#!/usr/bin/env python3
"""The Clean page from end to end through velmoret-drive, on a fixture home.

Journey 1 scans, shows the result and opens the review with Return; journey 2
then adds an exclusion in Settings and comes back to smaller totals. Sizes
are compared with what velmoret-probe clean-scan measures on the same home.

usage: clean_journeys.py DRIVE PROBE
"""
import json
import os
import subprocess
import sys
import tempfile
import time

failures = []


def fail(case, message):
    failures.append(f"{case}: {message}")
    print(f"FAIL ({case}): {message}", file=sys.stderr)


def write(path, size=0, age_days=None):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(b"\x5a" * size)
    if age_days is not None:
        when = time.time() - age_days * 86400
        os.utime(path, (when, when))


def make_home(root):
    home = os.path.join(root, "home")
    write(os.path.join(home, ".cache/pip/http/wheel.bin"), 3_000_000)
    write(os.path.join(home, "Library/Logs/editor.log.1"), 40_000, age_days=10)
    write(os.path.join(home, ".npm/_cacache/content.bin"), 2_000_000)
    write(os.path.join(home, "Library/Caches/com.google.Chrome/cache.bin"), 1_500_000)
    write(os.path.join(home, "Downloads/setup.dmg"), 200_000)
    write(os.path.join(home, ".local/share/Trash/files/old.txt"), 1_000)
    write(os.path.join(home, ".local/share/Trash/info/old.txt.trashinfo"))
    with open(os.path.join(home, ".local/share/Trash/info/old.txt.trashinfo"), "w") as f:
        f.write("[Trash Info]\nPath=/tmp/old.txt\nDeletionDate=2026-01-01T10:00:00\n")
    write(os.path.join(home, "Parallels/win.pvm/disk.hdd"), 100_000)
    return home


def snapshot(home):
    files = {}
    for folder, _, names in os.walk(home):
        if "/.config" in folder[len(home):] or folder.endswith("/.config"):
            continue
        for name in names:
            path = os.path.join(folder, name)
            files[path] = os.path.getsize(path)
    return files


def environment(home):
    env = dict(os.environ)
    env["HOME"] = home
    for name in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"):
        env.pop(name, None)
    env["QT_QPA_PLATFORM"] = "offscreen"
    env["TI_NO_OPLOG"] = ""
    return env


# An empty system root: the machine's own system folders (its /var/log) are
# no part of the fixture.
SYSROOT = None


def drive(tool, env, *steps):
    run = subprocess.run([tool, "--sysroot", SYSROOT, *steps], env=env, capture_output=True, text=True, timeout=180)
    dumps = []
    for line in run.stdout.splitlines():
        record = json.loads(line)
        if "dump" in record:
            dumps.append([])
        elif dumps:
            dumps[-1].append(record)
    return run, dumps


def texts(dump, klass=None):
    return [w.get("text", "") for w in dump if klass is None or w.get("class") == klass]


def rows(dump):
    return {w["text"]: w["value"] for w in dump if w.get("class") == "KestrinIndexRow"}


def byte_text(probe, env, count):
    if count == 0:
        return "0 KB"
    run = subprocess.run([probe, "bytes", str(count)], env=env, capture_output=True, text=True, check=True)
    line = run.stdout.strip().splitlines()[-1]
    try:
        return json.loads(line)["text"]
    except (ValueError, KeyError, TypeError):
        return line


GROUPS = ["App caches", "Developer caches", "AI app caches", "Installer files", "Removed app data",
          "Logs & diagnostics", "Trash", "Size only"]


def main():
    tool, probe = sys.argv[1], sys.argv[2]
    global SYSROOT
    with tempfile.TemporaryDirectory() as root:
        SYSROOT = os.path.join(root, "sys")
        os.makedirs(SYSROOT)
        home = make_home(root)
        env = environment(home)
        audit = os.path.join(root, "audit.json")
        os.makedirs(os.path.join(home, ".config"), exist_ok=True)
        with open(os.path.join(home, ".config/Velmoret.json"), "w") as f:
            json.dump({"CleanScanAuditPath": audit}, f)
        before = snapshot(home)

        scan = subprocess.run([probe, "--sysroot", SYSROOT, "clean-scan"], env=env, capture_output=True, text=True, check=True)
        measured = [json.loads(l) for l in scan.stdout.splitlines()]
        candidates = [c for c in measured if "path" in c]
        by_path = {c["path"]: c for c in candidates}
        pip = by_path.get("~/.cache/pip")
        log = by_path.get("~/Library/Logs/editor.log.1")
        if not pip or not log:
            fail("probe", f"pip or the log not found: {sorted(by_path)}")
            return 1
        group_bytes = {g: 0 for g in GROUPS}
        for c in candidates:
            group_bytes[c["group"]] += c["bytes"]

        # Journey 1.
        case = "journey 1"
        run, dumps = drive(tool, env, "dump", "click", "Scan your Mac", "wait-idle", "dump", "key", "Return", "dump")
        if run.returncode != 0 or len(dumps) != 3:
            fail(case, f"exit {run.returncode}, {len(dumps)} dumps: {run.stderr}")
            return 1
        first, result, review = dumps
        if "Scan your Mac" not in texts(first) or "WHAT GETS CHECKED" not in texts(first):
            fail(case, "the start lacks the scan button or the eyebrow")
        if rows(first) != {g: "" for g in GROUPS}:
            fail(case, f"rows before a scan: {rows(first)}")
        wanted = "Review " + byte_text(probe, env, pip["bytes"] + log["bytes"])
        if wanted not in texts(result):
            fail(case, f"no {wanted!r} among {texts(result, 'QPushButton')}")
        for text in ("Scan again", "FOUND ON THIS MAC"):
            if text not in texts(result):
                fail(case, f"no {text!r} after the scan")
        wanted_rows = {g: byte_text(probe, env, group_bytes[g]) for g in GROUPS}
        wanted_rows["Size only"] = ""
        if rows(result) != wanted_rows:
            fail(case, f"rows {rows(result)}, wanted {wanted_rows}")
        # The review has a "Scan again" of its own; the landing's eyebrow and
        # group rows are what must be gone.
        if "FOUND ON THIS MAC" in texts(review) or rows(review):
            fail(case, "Return left the main layout on screen")
        after = snapshot(home)
        changed = [path for path, size in before.items() if after.get(path) != size]
        if changed:
            fail(case, f"fixture files changed: {changed}")
        with open(audit) as f:
            chosen = sorted(r["path"] for r in json.load(f)["rows"] if r["selected"])
        if chosen != ["~/.cache/pip", "~/Library/Logs/editor.log.1"]:
            fail(case, f"audit selects {chosen}")
        if os.path.exists(os.path.join(home, "Library/Logs/Velmoret/operations.log")):
            fail(case, "an operations log was written")

        # Journey 2, in one run after the scan.
        case = "journey 2"
        log_path = os.path.join(home, "Library/Logs/editor.log.1")
        run, dumps = drive(tool, env, "click", "Scan your Mac", "wait-idle", "page", "Settings", "click",
                           "Add exclusion", "type", log_path, "key", "Return", "page", "Clean", "dump")
        if run.returncode != 0 or len(dumps) != 1:
            fail(case, f"exit {run.returncode}: {run.stderr}")
            return 1
        wanted = "Review " + byte_text(probe, env, pip["bytes"])
        if wanted not in texts(dumps[0]):
            fail(case, f"no {wanted!r} among {texts(dumps[0], 'QPushButton')}")
        app_caches = rows(dumps[0]).get("App caches")
        if app_caches != byte_text(probe, env, group_bytes["App caches"] - log["bytes"]):
            fail(case, f"App caches reads {app_caches}")
        with open(os.path.join(home, ".config/Velmoret.json")) as f:
            excluded = json.loads(json.load(f).get("excludedPaths", "[]"))
        if log_path not in excluded:
            fail(case, f"excludedPaths holds {excluded}")
        if not os.path.exists(log_path):
            fail(case, "the excluded log was removed")

        # A home-relative audit path writes nothing.
        case = "audit path"
        os.remove(audit)
        with open(os.path.join(home, ".config/Velmoret.json")) as f:
            settings = json.load(f)
        settings["CleanScanAuditPath"] = "~/audit.json"
        with open(os.path.join(home, ".config/Velmoret.json"), "w") as f:
            json.dump(settings, f)
        run, _ = drive(tool, env, "click", "Scan your Mac", "wait-idle")
        if run.returncode != 0:
            fail(case, f"exit {run.returncode}: {run.stderr}")
        if os.path.exists(audit) or os.path.exists(os.path.join(home, "audit.json")) or \
                os.path.exists(os.path.join(home, "~")):
            fail(case, "an audit was written")

    # Cancel while a large cache is being measured: the page returns to its
    # start, and a later scan still gives a result.
    with tempfile.TemporaryDirectory() as root:
        case = "cancel"
        home = os.path.join(root, "home")
        pip = os.path.join(home, ".cache/pip")
        for folder in range(100):
            os.makedirs(os.path.join(pip, f"d{folder}"))
            for name in range(1000):
                open(os.path.join(pip, f"d{folder}", f"f{name}"), "wb").close()
        env = environment(home)
        run, dumps = drive(tool, env, "click", "Scan your Mac", "click", "Cancel", "dump", "wait-idle", "dump")
        if run.returncode != 0 or len(dumps) != 2:
            fail(case, f"exit {run.returncode}, {len(dumps)} dumps: {run.stderr}")
        for dump in dumps:
            shown = texts(dump)
            if "Scan your Mac" not in shown or "WHAT GETS CHECKED" not in shown:
                fail(case, "the page did not return to its start")
            if any(text.startswith("Review") for text in shown):
                fail(case, "a cancelled scan left a result")
        run, dumps = drive(tool, env, "click", "Scan your Mac", "wait-idle", "dump")
        if run.returncode != 0 or not dumps or "Scan again" not in texts(dumps[0]):
            fail(case, f"no result after a new scan: {run.stderr}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
