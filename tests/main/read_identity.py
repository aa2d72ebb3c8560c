#!/usr/bin/env python3
"""Reads the identity resources back from a built Windows executable with
wrestool (icoutils) and checks them: the version resource, the application
manifest and the icon.

    read_identity.py program.exe icon.ico
"""
import struct
import subprocess
import sys

RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24


def resource(exe, kind):
    return subprocess.run(["wrestool", "-x", f"--type={kind}", "--raw", exe],
                          check=True, capture_output=True).stdout


def version_strings(data):
    """The StringFileInfo values: UTF-16 key, padding to 4 bytes, value."""
    strings = {}
    text = data.decode("utf-16-le", errors="replace")
    for key in ("CompanyName", "FileDescription", "FileVersion", "ProductName",
                "ProductVersion"):
        at = text.find(key + "\0")
        if at < 0:
            continue
        rest = text[at + len(key) + 1:].lstrip("\0")
        strings[key] = rest.split("\0", 1)[0]
    return strings


def fixed_versions(data):
    """File and product version of VS_FIXEDFILEINFO as dotted numbers."""
    at = data.find(struct.pack("<I", 0xFEEF04BD))
    if at < 0:
        return None
    fields = struct.unpack_from("<IIIIII", data, at)
    def dotted(ms, ls):
        return f"{ms >> 16}.{ms & 0xFFFF}.{ls >> 16}.{ls & 0xFFFF}"
    return dotted(fields[2], fields[3]), dotted(fields[4], fields[5])


def icon_images(ico):
    """The image data of every entry of an .ico file."""
    _, _, count = struct.unpack_from("<HHH", ico, 0)
    images = []
    for i in range(count):
        size, offset = struct.unpack_from("<II", ico, 6 + 16 * i + 8)
        images.append(ico[offset:offset + size])
    return images


def main():
    exe, ico_path = sys.argv[1], sys.argv[2]
    failures = []

    def expect(what, got, wanted):
        if got != wanted:
            failures.append(f"{what}: got {got!r}, wanted {wanted!r}")

    strings = version_strings(resource(exe, RT_VERSION))
    expect("CompanyName", strings.get("CompanyName"), "larkspur")
    expect("FileDescription", strings.get("FileDescription"), "Quillmere")
    expect("ProductName", strings.get("ProductName"), "Quillmere")
    expect("FileVersion", strings.get("FileVersion"), "0.1.1")
    expect("ProductVersion", strings.get("ProductVersion"), "0.1.1")
    expect("numeric versions", fixed_versions(resource(exe, RT_VERSION)),
           ("0.1.1.0", "0.1.1.0"))

    manifest = resource(exe, RT_MANIFEST).decode("utf-8")
    for needle in ('name="Microsoft.Windows.Common-Controls"', 'version="6.0.0.0"',
                   "PerMonitorV2", "true/pm"):
        if needle not in manifest:
            failures.append(f"manifest lacks {needle}")

    with open(ico_path, "rb") as f:
        wanted_images = icon_images(f.read())
    stored_icon = resource(exe, RT_ICON)
    expect("icon image", stored_icon, wanted_images[0])
    if not stored_icon.startswith(b"\x89PNG\r\n\x1a\n"):
        failures.append("icon image is not stored as PNG")
    group = resource(exe, RT_GROUP_ICON)
    expect("icon count in the group", struct.unpack_from("<H", group, 4)[0],
           len(wanted_images))

    for failure in failures:
        print(failure)
    print("identity resources: " + ("FAILED" if failures else "ok"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
