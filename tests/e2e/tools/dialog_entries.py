#!/usr/bin/python3
"""Prints, as one JSON list, the texts of the editable text fields inside the
open dialogs of the running applications (a file dialog's location or name
field), read through AT-SPI. Lets a test see what it typed into a native
dialog before it presses Return.
"""
import json
import warnings

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

warnings.simplefilter("ignore", DeprecationWarning)
DIALOG_ROLES = {"dialog", "file chooser"}
MAX_DEPTH = 40


def texts_below(node, depth, out):
    if node is None or depth > MAX_DEPTH:
        return
    try:
        role = node.get_role_name()
        if role == "text" and node.get_state_set().contains(Atspi.StateType.EDITABLE):
            if node.get_state_set().contains(Atspi.StateType.SHOWING):
                out.append(Atspi.Text.get_text(node, 0, Atspi.Text.get_character_count(node)))
        for i in range(node.get_child_count()):
            texts_below(node.get_child_at_index(i), depth + 1, out)
    except Exception:  # an object may vanish while it is read
        return


def main():
    Atspi.init()
    desktop = Atspi.get_desktop(0)
    out = []
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is None:
            continue
        for j in range(app.get_child_count()):
            window = app.get_child_at_index(j)
            try:
                if window is not None and window.get_role_name() in DIALOG_ROLES:
                    texts_below(window, 0, out)
            except Exception:
                continue
    print(json.dumps(out, ensure_ascii=False))


if __name__ == "__main__":
    main()
