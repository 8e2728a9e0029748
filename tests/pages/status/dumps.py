"""Reads velmoret-drive's output: the dumps in order, each a list of the
JSON records it printed, and the other lines ({"clipboard":...},
{"quit":N}) as records of their own."""
import json
import sys


def read(path):
    dumps, others = [], []
    with open(path, encoding="utf-8") as out:
        for line in out:
            line = line.strip()
            if not line:
                continue
            record = json.loads(line)
            if set(record) == {"dump"}:
                dumps.append([])
            elif dumps and "class" in record:
                dumps[-1].append(record)
            else:
                others.append(record)
    return dumps, others


def named(dump, name):
    """The records whose objectName is `name`."""
    return [r for r in dump if r.get("objectName") == name]


def shown(dump, name):
    """The text of the widget named `name`: its own text, else its
    accessible name; None when it is not in the dump."""
    for r in named(dump, name):
        return r.get("text") or r.get("name")
    return None


def rows(dump, view):
    """The cells of the rows a view shows, in order."""
    return [r["cells"] for r in dump if r.get("class") == "row" and r.get("view") == view]


class Checks:
    def __init__(self, name):
        self.name, self.failures = name, 0

    def that(self, condition, message):
        if not condition:
            print(f"FAIL ({self.name}): {message}", file=sys.stderr)
            self.failures += 1

    def end(self):
        sys.exit(1 if self.failures else 0)
