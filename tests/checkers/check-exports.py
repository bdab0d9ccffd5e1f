#!/usr/bin/env python3
"""check-exports.py LIBRARY LINKER_SCRIPT SONAME

Checks a shared build of the library: its SONAME is SONAME, and every symbol it
exports is listed in the linker script, which is the one list of the API: an
exact name (quoted) or a pattern (Class::*), matched as the linker matches;
and every exact name listed is exported, so that a declaration whose
definition left the library, or whose name changed, is found.
"""
import fnmatch
import re
import subprocess
import sys


def main():
    library, script, soname = sys.argv[1:4]
    with open(script, encoding="utf-8") as listed:
        text = listed.read()
    exact = set(re.findall(r'^\s*"(.*)";$', text, re.M))
    patterns = re.findall(r"^\s*([A-Za-z_][A-Za-z_0-9]*::\*);$", text, re.M)
    if not exact or not patterns:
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
              if symbol not in exact
              and not any(fnmatch.fnmatchcase(symbol, pattern) for pattern in patterns)]
    if beyond:
        sys.exit("exported beyond the linker script's list:\n" + "\n".join(beyond))
    missing = sorted(exact - set(symbols))
    if missing:
        sys.exit("listed in the linker script but not exported:\n" + "\n".join(missing))
    print(f"SONAME {soname}, {len(symbols)} exported symbols, each listed in {script}")


if __name__ == "__main__":
    main()
