#!/usr/bin/python3
"""Prints the text on the clipboard as JSON (null when it holds none), read
the way another application on the desktop would read it.

Usage: clipboard_text.py
The display comes from $DISPLAY.
"""
import json

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, Gtk  # noqa: E402

print(json.dumps(Gtk.Clipboard.get(Gdk.SELECTION_CLIPBOARD).wait_for_text()))
