#!/usr/bin/env python3
"""Checks that every include of the program's own headers keeps the folders' dependency table.

Reads every include line of the code folders; an include must name its folder from the project
root, and that folder must be one the including folder may use. Prints each break as
FILE:LINE: message, and exits 1 when there is one.
"""
import os
import re
import sys

# The folders each folder may include (itself always). Of the UI layer the store uses only the
# collections, the memory safety pool and the palette type the setup file keeps.
ALLOWED = {
    "sys": set(),
    "launcher": {"sys"},
    "ui": {"sys"},
    "store": {"sys", "ui/Collection.h", "ui/Memory.h", "ui/Palette.h"},
    "frame": {"store", "ui", "sys"},
    "programs": {"frame", "store", "ui", "sys", "launcher"},
    "replies": {"programs", "frame", "store", "ui", "sys"},
    "exchange": {"replies", "programs", "frame", "store", "ui", "sys"},
    "reading": {"exchange", "replies", "programs", "frame", "store", "ui", "sys"},
    "sync": {"store", "sys"},
    "app": None,  # anything
}
CODE = set(ALLOWED)
OTHER = {"tools", "tests", "bench"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def allowed(folder, header):
    rule = ALLOWED[folder]
    top = header.split("/", 1)[0]
    if rule is None or top == folder:
        return True
    return top in rule or header in rule


def check(root):
    faults = []
    for folder in sorted(CODE | OTHER):
        for dirpath, _, files in os.walk(os.path.join(root, folder)):
            for name in sorted(files):
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(dirpath, name)
                rel = os.path.relpath(path, root)
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        header = m.group(1)
                        top = header.split("/", 1)[0]
                        if "/" not in header or ".." in header.split("/"):
                            faults.append(f"{rel}:{number}: include \"{header}\" does not name "
                                          "its folder from the project root")
                        elif not os.path.exists(os.path.join(root, header)):
                            faults.append(f"{rel}:{number}: include \"{header}\" names no file "
                                          "of the project")
                        elif folder in CODE and not allowed(folder, header):
                            faults.append(f"{rel}:{number}: {folder}/ may not include "
                                          f"\"{header}\" ({top}/ is not below {folder}/)")
    return faults


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
    faults = check(os.path.normpath(root))
    for f in faults:
        print(f)
    if faults:
        print(f"{len(faults)} include(s) break the folders' dependency table")
        return 1
    print("every include keeps the folders' dependency table")
    return 0


if __name__ == "__main__":
    sys.exit(main())
