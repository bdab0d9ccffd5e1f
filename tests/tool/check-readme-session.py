"""Checks that the README's session of the house command shows what the
installed program prints: runs each "$ " line of the session's console block,
in one shell, in a fresh folder that holds the session's houses.jsonl, with the
installed bin/ first on the PATH, and compares what each prints (standard
output and error together) with the lines below it on the page.

Run as: check-readme-session.py README.md BINDIR
"""

import os
import pathlib
import subprocess
import sys
import tempfile

HOUSES = b"""\
{"format":"house-object","version":1,"class":"CRoom","object":{"number":10,"area":20}}
{"format":"house-object","version":2,"class":"CRoom","object":{"number":11,"area":21}}
{"format":"house-object","version":1,"class":"CHouse","object":{"dateOfFoundation":{"day":27,\
"month":12,"year":1978,"hour":0,"minute":0,"second":0},"rooms":[{"number":10,"area":20},\
{"number":11,"area":21}]}}
{"format":"house-object","version":1,"class":"CCashOffice","object":{"number":12,"area":22,\
"counter":3}}
"""
MARK = "\x1eSESSION-STEP\x1e"


def session(readme):
    """The session's steps: each command and the lines it prints."""
    section = readme.split("\n## The house command\n", 1)[1].split("\n## ", 1)[0]
    block = section.split("```console\n", 1)[1].split("```\n", 1)[0]
    steps = []
    for line in block.splitlines():
        if line.startswith("$ "):
            steps.append((line[2:], []))
        else:
            steps[-1][1].append(line)
    return steps


def main():
    readme = pathlib.Path(sys.argv[1]).read_text()
    steps = session(readme)
    # Each step's mark keeps the status of the step before, for "echo $?".
    script = "".join(f"status=$?; printf '%s\\n' '{MARK}'; (exit $status)\n{command} 2>&1\n"
                     for command, _ in steps)
    with tempfile.TemporaryDirectory() as folder:
        pathlib.Path(folder, "houses.jsonl").write_bytes(HOUSES)
        environment = dict(os.environ, PATH=os.path.abspath(sys.argv[2]) + os.pathsep + os.environ["PATH"])
        result = subprocess.run(["bash", "-c", script], cwd=folder, env=environment,
                                capture_output=True, text=True, timeout=120)
    printed = result.stdout.split(MARK + "\n")[1:]
    failures = 0
    for (command, expected), output in zip(steps, printed):
        if output.splitlines() != expected:
            failures += 1
            print(f"$ {command}\nthe page shows:\n" + "\n".join(expected) +
                  "\nthe program prints:\n" + output)
    if len(printed) != len(steps):
        failures += 1
        print(f"{len(steps)} steps on the page, {len(printed)} run: {result.stderr}")
    if failures:
        sys.exit(f"README.md's session of the house command: {failures} steps differ")
    print(f"README session as expected: {len(steps)} steps")


main()
