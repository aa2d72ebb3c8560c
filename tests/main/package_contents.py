#!/usr/bin/env python3
"""Checks the Windows zip: one folder named like the zip holding
quillmere.exe, WebView2Loader.dll and README.txt, and nothing else.

    package_contents.py quillmere-<version>-win64.zip
"""
import os
import sys
import zipfile

path = sys.argv[1]
folder = os.path.basename(path)[:-len(".zip")]
with zipfile.ZipFile(path) as package:
    names = sorted(n for n in package.namelist() if not n.endswith("/"))
    expected = sorted(f"{folder}/{n}" for n in ("README.txt", "WebView2Loader.dll", "quillmere.exe"))
    if names != expected:
        sys.exit(f"{path} holds {names}, expected {expected}")
    readme = package.read(f"{folder}/README.txt").decode("utf-8")
    if "WebView2 Runtime" not in readme or "\r\n" not in readme:
        sys.exit("README.txt does not speak of the runtime in Windows lines")
    if package.read(f"{folder}/quillmere.exe")[:2] != b"MZ":
        sys.exit("quillmere.exe is not a Windows program")
print(f"{path}: {', '.join(names)}")
