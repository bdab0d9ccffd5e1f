#!/usr/bin/env python3
"""Checks the CBOR that ToCbor writes with Debian's python3-cbor2, as a program
in another language would read it: every FOLDER/valid/NAME.cbor decodes to the
value of FOLDER/valid/NAME.json, and is that value's canonical encoding (the
core deterministic encoding of RFC 8949: shortest heads, definite lengths, keys
by their encodings), byte for byte.

Usage: check-cbor.py FOLDER
"""
import json
import pathlib
import sys

import cbor2


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    folder = pathlib.Path(sys.argv[1]) / "valid"
    failures = []
    documents = sorted(folder.glob("*.cbor"))
    if not documents:
        failures.append(f"no documents in {folder}")
    for path in documents:
        encoded = path.read_bytes()
        value = cbor2.loads(encoded)
        expected = json.loads(path.with_suffix(".json").read_text(encoding="utf-8"))
        if value != expected:
            failures.append(f"{path.name} decodes to {value!r}, not to its JSON's {expected!r}")
        if cbor2.dumps(value, canonical=True) != encoded:
            failures.append(f"{path.name} is not the canonical encoding of its value")
    if failures:
        sys.exit("\n".join(failures))
    print(f"CBOR as expected: {len(documents)} documents decode to their JSON, canonically encoded")


if __name__ == "__main__":
    main()
