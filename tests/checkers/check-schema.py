#!/usr/bin/env python3
"""Checks the format's JSON Schema with Debian's python3-jsonschema, as a
program in another language would use it: every document in FOLDER/valid
validates against it, and every one in FOLDER/refused is refused by it.

Usage: check-schema.py SCHEMA FOLDER
"""
import json
import pathlib
import sys

import jsonschema


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    schema = json.loads(pathlib.Path(sys.argv[1]).read_text(encoding="utf-8"))
    jsonschema.Draft202012Validator.check_schema(schema)
    validator = jsonschema.Draft202012Validator(schema)
    folder = pathlib.Path(sys.argv[2])
    failures = []
    counts = {}
    for kind, should_validate in (("valid", True), ("refused", False)):
        documents = sorted((folder / kind).glob("*.json"))
        counts[kind] = len(documents)
        if not documents:
            failures.append(f"no documents in {folder / kind}")
        for path in documents:
            errors = list(validator.iter_errors(json.loads(path.read_text(encoding="utf-8"))))
            if should_validate and errors:
                failures.append(f"{kind}/{path.name} does not validate: {errors[0].message}")
            if not should_validate and not errors:
                failures.append(f"{kind}/{path.name} validates, though the readers refuse it")
    if failures:
        sys.exit("\n".join(failures))
    print(f"schema as expected: {counts['valid']} documents valid, {counts['refused']} refused")


if __name__ == "__main__":
    main()
