#!/usr/bin/python3
"""Builds the Debian package with CPack and checks it as the archive tools
see it: control fields (dpkg-deb -I) and file list (dpkg-deb -c). Leaves the
package unpacked (dpkg-deb -x) under <scratch>/root for the window scenario
that starts the packaged program.

Usage: package_test.py <build folder> <scratch folder>
"""
import glob
import os
import re
import shutil
import subprocess
import sys

APP_ID = "com.larkspur.quillmere"
SIZES = [16, 24, 32, 48, 64, 128, 256, 512]

FILES = sorted(
    ["./usr/bin/quillmere",
     "./usr/lib/quillmere/web-extensions/libquillmere-bridge.so",
     f"./usr/share/applications/{APP_ID}.desktop",
     f"./usr/share/metainfo/{APP_ID}.metainfo.xml",
     f"./usr/share/icons/hicolor/scalable/apps/{APP_ID}.svg"]
    + [f"./usr/share/icons/hicolor/{s}x{s}/apps/{APP_ID}.png" for s in SIZES])

# Libraries the program links: each must be named in Depends.
DEPENDS_ON = ["libwebkit2gtk-4.1-0", "libgtk-3-0", "libuchardet0", "libbrotli1", "libc6",
              "libstdc++6", "libglib2.0-0"]


def control_fields(text):
    fields, key = {}, None
    for line in text.splitlines():
        match = re.match(r"^ ([A-Za-z-]+): ?(.*)$", line)
        if match:
            key = match.group(1)
            fields[key] = match.group(2)
        elif key and line.startswith("  "):
            fields[key] += "\n" + line.strip()
    return fields


def main():
    build, scratch = sys.argv[1:3]
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)
    subprocess.run(["cpack", "-G", "DEB", "--config", os.path.join(build, "CPackConfig.cmake"),
                    "-B", scratch], cwd=build, check=True, stdout=subprocess.DEVNULL)
    debs = glob.glob(os.path.join(scratch, "*.deb"))
    failures = []

    def check(what, ok, detail=""):
        print(("ok" if ok else "not ok") + f" - {what}" + (f": {detail}" if detail and not ok else ""))
        if not ok:
            failures.append(what)

    arch = subprocess.run(["dpkg", "--print-architecture"], capture_output=True, text=True,
                          check=True).stdout.strip()
    check("one package named as apt expects", [os.path.basename(d) for d in debs] ==
          [f"quillmere_0.1.1_{arch}.deb"], str(debs))
    if not debs:
        return 1
    deb = debs[0]

    info = subprocess.run(["dpkg-deb", "-I", deb], capture_output=True, text=True, check=True).stdout
    fields = control_fields(info)
    for key, value in [("Package", "quillmere"), ("Version", "0.1.1"), ("Architecture", arch),
                       ("Recommends", "fonts-noto-cjk"), ("Section", "editors")]:
        check(f"control {key}", fields.get(key) == value, repr(fields.get(key)))
    description = fields.get("Description", "").split("\n")
    check("description from the identity", description[0] == "A fast local Markdown/TXT editor"
          and len(description) > 1 and description[1] != description[0], repr(description))
    depends = [d.strip().split(" ")[0] for d in fields.get("Depends", "").split(",")]
    for library in DEPENDS_ON:
        check(f"Depends names {library}", library in depends, fields.get("Depends", ""))
    check("no test tools in Depends", not any(d.startswith(("libgtest", "chromium")) for d in depends))

    listing = subprocess.run(["dpkg-deb", "-c", deb], capture_output=True, text=True, check=True).stdout
    entries = [line.split()[-1] for line in listing.splitlines()]
    files = sorted(e for e in entries if not e.endswith("/"))
    check("file list", files == FILES, "\n".join(files))
    owners = {" ".join(line.split()[1:2]) for line in listing.splitlines()}
    check("files owned by root", owners == {"root/root"}, str(owners))
    program_mode = next((line.split()[0] for line in listing.splitlines()
                         if line.endswith("./usr/bin/quillmere")), "")
    check("program is executable", program_mode == "-rwxr-xr-x", program_mode)

    root = os.path.join(scratch, "root")
    subprocess.run(["dpkg-deb", "-x", deb, root], check=True)
    version = subprocess.run([os.path.join(root, "usr/bin/quillmere"), "--version"],
                             capture_output=True, text=True)
    check("the unpacked program runs", version.stdout == "Quillmere 0.1.1\n", version.stdout + version.stderr)

    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
