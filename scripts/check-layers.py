#!/usr/bin/python3
"""Fails when a source file includes a header of a folder its layer may not use.

The table below is the one in docs/architecture.md: each folder of src/ and the
folders it may include besides its own. A folder not named here (a new one) is
refused until it is given its row, so that the layers are decided, not drifted
into.
"""
import os
import re
import sys

CORE = {"core"}
ALLOWED = {
    "core": set(),
    "core/ui": CORE,
    "net": CORE,
    "mail": CORE | {"core/ui", "net"},
}
SHARED = CORE | {"core/ui", "net", "mail"}
for folder in ("studio", "contacts", "alarms", "money"):
    ALLOWED[folder] = SHARED
COMPONENTS = SHARED | {"studio", "contacts", "alarms", "money"}
for folder in ("auctions", "reports", "backup", "calculator", "links", "importing"):
    ALLOWED[folder] = COMPONENTS
# Documents made through the report engine and sent by mail.
ALLOWED["invoices"] = COMPONENTS | {"auctions", "reports", "backup", "calculator", "links", "importing"}
ALLOWED["main"] = set(ALLOWED) - {"main", "app"}
ALLOWED["app"] = {"main", "core"}


def folder_of(path):
    """The table's folder of a src-relative path: core/ui apart from the rest of core."""
    parts = path.split("/")
    if parts[0] == "core" and len(parts) > 2 and parts[1] == "ui":
        return "core/ui"
    return parts[0]


def main(src):
    include = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
    faults = []
    for root, _, files in os.walk(src):
        for name in files:
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(root, name)
            own = folder_of(os.path.relpath(path, src))
            if own not in ALLOWED:
                faults.append(f"{path}: the folder '{own}' has no row in the layer table")
                continue
            for target in include.findall(open(path, encoding="utf-8").read()):
                resolved = os.path.normpath(os.path.join(root, target))
                if not os.path.exists(resolved):
                    resolved = os.path.normpath(os.path.join(src, target))
                if not os.path.exists(resolved):
                    continue  # a generated or system header
                other = folder_of(os.path.relpath(resolved, src))
                if other != own and other not in ALLOWED[own]:
                    faults.append(f"{path}: includes \"{target}\" ({other}), which {own} may not use")
    for fault in faults:
        print(fault)
    print(f"{len(faults)} include(s) against the layers" if faults else "layers: every include points down")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "src")))
