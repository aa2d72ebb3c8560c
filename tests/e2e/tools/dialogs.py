#!/usr/bin/python3
"""Reads and answers the open dialogs and menus of the running applications
through AT-SPI, as assistive technology sees them.

Usage:
  dialogs.py list          one JSON list: for each dialog window, its role,
                           its name (the window title), the texts of its
                           labels and the names of its buttons
  dialogs.py press NAME    clicks the button named NAME (mnemonic
                           underscores ignored) in an open dialog, a question
                           before any other; exits 1 when there is none
  dialogs.py menu          one JSON list of the names of the menu items
                           that are showing
"""
import json
import sys
import warnings

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

warnings.simplefilter("ignore", DeprecationWarning)
DIALOG_ROLES = {"dialog", "file chooser", "alert"}
MAX_DEPTH = 40


def children(node):
    try:
        count = node.get_child_count()
    except Exception:  # an object may vanish while it is read
        return []
    out = []
    for i in range(count):
        try:
            child = node.get_child_at_index(i)
        except Exception:
            continue
        if child is not None:
            out.append(child)
    return out


def below(node, depth=0):
    if depth > MAX_DEPTH:
        return
    yield node
    for child in children(node):
        yield from below(child, depth + 1)


def role_and_name(node):
    try:
        return node.get_role_name(), node.get_name() or ""
    except Exception:
        return None, ""


def top_windows():
    desktop = Atspi.get_desktop(0)
    for app in children(desktop):
        yield from children(app)


def dialogs():
    for window in top_windows():
        role, name = role_and_name(window)
        if role in DIALOG_ROLES:
            yield window, role, name


def showing(node):
    try:
        return node.get_state_set().contains(Atspi.StateType.SHOWING)
    except Exception:
        return False


def plain(name):
    return name.replace("_", "")


def list_dialogs():
    out = []
    for window, role, name in dialogs():
        labels, buttons = [], []
        for node in below(window):
            node_role, node_name = role_and_name(node)
            if node_role == "label" and node_name and showing(node):
                labels.append(node_name)
            elif node_role == "push button" and node_name and showing(node):
                buttons.append(plain(node_name))
        out.append({"role": role, "name": name, "labels": labels, "buttons": buttons})
    print(json.dumps(out, ensure_ascii=False))


def press(wanted):
    # A question sits on top of the dialog that asked it: look there first.
    for window, _, _ in sorted(dialogs(), key=lambda d: d[1] != "alert"):
        for node in below(window):
            role, name = role_and_name(node)
            if role == "push button" and plain(name) == wanted and showing(node):
                action = node.get_action_iface()
                if action is not None and Atspi.Action.do_action(node, 0):
                    return 0
    return 1


def menu_items():
    out = []
    for window in top_windows():
        for node in below(window):
            role, name = role_and_name(node)
            if role in ("menu item", "check menu item", "radio menu item") and showing(node):
                out.append(plain(name))
    print(json.dumps(out, ensure_ascii=False))


def main():
    Atspi.init()
    command = sys.argv[1] if len(sys.argv) > 1 else "list"
    if command == "press":
        sys.exit(press(sys.argv[2]))
    if command == "menu":
        menu_items()
        return
    list_dialogs()


if __name__ == "__main__":
    main()
