#!/usr/bin/env python3
"""check-exports.py LIBRARY LINKER_SCRIPT SONAME

Checks a shared build of the library: its SONAME is SONAME, and every symbol it
exports is listed in the linker script, which is the one list of the API: an
exact name (quoted) or a pattern (Class::*), matched as the linker matches.
"""
import fnmatch
import re
import subprocess
import sys


def main():
    library, script, soname = sys.argv[1:4]
    with open(script, encoding="utf-8") as listed:
        text = listed.read()
    entries = re.findall(r'^\s*"(.*)";$', text, re.M) + \
        re.findall(r"^\s*([A-Za-z_][A-Za-z_0-9]*::\*);$", text, re.M)
    if not entries:
        sys.exit(f"no entries read from {script}")
    dynamic = subprocess.run(["readelf", "-d", library], check=True, capture_output=True,
                             text=True).stdout
    found = re.search(r"\(SONAME\).*\[(.*)\]", dynamic)
    if not found or found.group(1) != soname:
        sys.exit(f"the SONAME is {found.group(1) if found else 'missing'}, not {soname}")
    symbols = [line.split(" ", 2)[2] for line in subprocess.run(
        ["nm", "-DC", "--defined-only", library], check=True, capture_output=True,
        text=True).stdout.splitlines()]
    beyond = [symbol for symbol in symbols
              if not any(fnmatch.fnmatchcase(symbol, entry) for entry in entries)]
    if beyond:
        sys.exit("exported beyond the linker script's list:\n" + "\n".join(beyond))
    print(f"SONAME {soname}, {len(symbols)} exported symbols, each listed in {script}")


if __name__ == "__main__":
    main()
