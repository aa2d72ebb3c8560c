#!/usr/bin/env python3
"""Checks the subsystem a Windows executable's PE header names:

    pe_subsystem.py program.exe gui|console

A GUI program opens no console window when started from Explorer.
"""
import struct
import sys

SUBSYSTEMS = {"gui": 2, "console": 3}

with open(sys.argv[1], "rb") as exe:
    data = exe.read(4096)
pe = struct.unpack_from("<I", data, 0x3C)[0]
if data[pe:pe + 4] != b"PE\0\0":
    sys.exit(f"{sys.argv[1]}: no PE header")
optional = pe + 24
subsystem = struct.unpack_from("<H", data, optional + 68)[0]
if subsystem != SUBSYSTEMS[sys.argv[2]]:
    sys.exit(f"{sys.argv[1]}: subsystem {subsystem}, expected {sys.argv[2]}")
print(f"{sys.argv[1]}: subsystem {subsystem} ({sys.argv[2]})")
