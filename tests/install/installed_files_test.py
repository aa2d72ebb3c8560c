#!/usr/bin/python3
"""`cmake --install` into a scratch DESTDIR, then the installed files checked
with the tools desktops use: desktop-file-validate, appstreamcli, and the
icon sizes of the hicolor theme.

Usage: installed_files_test.py <build folder> <scratch folder> <source folder>
"""
import os
import shutil
import struct
import subprocess
import sys

APP_ID = "com.larkspur.quillmere"
SIZES = [16, 24, 32, 48, 64, 128, 256, 512]

# The desktop entry's keys, exactly.
DESKTOP_KEYS = {
    "Type": "Application",
    "Name": "Quillmere",
    "Comment": "A fast local Markdown/TXT editor",
    "Exec": "quillmere %f",
    "Icon": APP_ID,
    "Categories": "Utility;TextEditor;",
    "MimeType": "text/markdown;text/x-markdown;text/plain;",
    # The window's class, which the program sets from its application id.
    "StartupWMClass": APP_ID,
}


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    return struct.unpack(">II", head[16:24])


def desktop_keys(path):
    keys = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            if "=" in line and not line.startswith("#"):
                key, value = line.rstrip("\n").split("=", 1)
                keys[key] = value
    return keys


def main():
    build, scratch, source = sys.argv[1:4]
    shutil.rmtree(scratch, ignore_errors=True)
    env = dict(os.environ, DESTDIR=scratch)
    subprocess.run(["cmake", "--install", build, "--prefix", "/usr"], env=env, check=True,
                   stdout=subprocess.DEVNULL)
    usr = os.path.join(scratch, "usr")
    share = os.path.join(usr, "share")
    failures = []

    def check(what, ok, detail=""):
        print(("ok" if ok else "not ok") + f" - {what}" + (f": {detail}" if detail and not ok else ""))
        if not ok:
            failures.append(what)

    program = os.path.join(usr, "bin", "quillmere")
    check("the program is installed and runs", os.access(program, os.X_OK))
    extension = os.path.join(usr, "lib", "quillmere", "web-extensions", "libquillmere-bridge.so")
    check("the bridge's web-process extension is where the program looks for it",
          os.path.isfile(extension))

    desktop = os.path.join(share, "applications", APP_ID + ".desktop")
    run = subprocess.run(["desktop-file-validate", desktop], capture_output=True, text=True)
    check("desktop-file-validate", run.returncode == 0 and not run.stdout.strip(), run.stdout + run.stderr)
    keys = desktop_keys(desktop)
    for key, value in DESKTOP_KEYS.items():
        check(f"desktop entry {key}", keys.get(key) == value, repr(keys.get(key)))

    metainfo = os.path.join(share, "metainfo", APP_ID + ".metainfo.xml")
    run = subprocess.run(["appstreamcli", "validate", "--no-net", "--pedantic", metainfo],
                         capture_output=True, text=True)
    check("appstreamcli validate --no-net", run.returncode == 0, run.stdout + run.stderr)
    with open(metainfo, encoding="utf-8") as f:
        text = f.read()
    for part in ['<release version="0.1.1"', f"<launchable type=\"desktop-id\">{APP_ID}.desktop<",
                 "<summary>A fast local Markdown/TXT editor</summary>", "<content_rating"]:
        check(f"metainfo holds {part}", part in text)

    hicolor = os.path.join(share, "icons", "hicolor")
    for size in SIZES:
        icon = os.path.join(hicolor, f"{size}x{size}", "apps", APP_ID + ".png")
        check(f"{size} x {size} icon", os.path.exists(icon) and png_size(icon) == (size, size),
              str(os.path.exists(icon) and png_size(icon)))
    svg = os.path.join(hicolor, "scalable", "apps", APP_ID + ".svg")
    check("scalable icon", os.path.exists(svg) and open(svg).read().lstrip().startswith("<svg"))

    # The small launcher icon is the window icon: the same pixels (colour
    # within rounding of the renderer's premultiplied alpha).
    small = os.path.join(hicolor, "16x16", "apps", APP_ID + ".png")
    run = subprocess.run(["compare", "-fuzz", "1%", "-metric", "AE", small,
                          os.path.join(source, "icons", "icon.png"), "null:"],
                         capture_output=True, text=True)
    check("16 x 16 launcher icon equals icons/icon.png", run.returncode == 0, run.stderr)

    installed = sorted(os.path.relpath(os.path.join(d, f), scratch)
                       for d, _, files in os.walk(scratch) for f in files)
    check("nothing else is installed", len(installed) == 5 + len(SIZES), "\n".join(installed))

    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
