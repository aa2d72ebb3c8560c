#!/usr/bin/python3
"""Prints, one JSON object a line, the role, name and states of every
accessible object of the running applications, as screen readers see them
through AT-SPI, with the text of objects that carry text.

Usage: accessible_tree.py [APPLICATION_NAME_SUBSTRING]
"""
import json
import sys
import warnings

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

MAX_DEPTH = 60
warnings.simplefilter("ignore", DeprecationWarning)


def text_of(node):
    try:
        if node.get_text_iface() is None:
            return None
        return Atspi.Text.get_text(node, 0, Atspi.Text.get_character_count(node))
    except Exception:  # an object may vanish while it is read
        return None


def attributes_of(node):
    try:
        return dict(node.get_attributes() or {})
    except Exception:
        return {}


def states_of(node):
    try:
        return sorted(state.value_nick for state in node.get_state_set().get_states())
    except Exception:
        return []


def walk(node, depth, out):
    if node is None or depth > MAX_DEPTH:
        return
    try:
        role = node.get_role_name()
        name = node.get_name()
        count = node.get_child_count()
    except Exception:
        return
    out.append({"role": role, "name": name, "text": text_of(node),
                "attributes": attributes_of(node), "states": states_of(node),
                "depth": depth})
    for i in range(count):
        try:
            child = node.get_child_at_index(i)
        except Exception:
            continue
        walk(child, depth + 1, out)


def main():
    wanted = sys.argv[1].lower() if len(sys.argv) > 1 else ""
    Atspi.init()
    desktop = Atspi.get_desktop(0)
    out = []
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is None:
            continue
        name = app.get_name() or ""
        if wanted and wanted not in name.lower():
            continue
        walk(app, 0, out)
    for row in out:
        print(json.dumps(row, ensure_ascii=False))


if __name__ == "__main__":
    main()
