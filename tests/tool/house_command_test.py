"""The installed house command, run as a user runs it: each command on good, bad
and cut files of every form, through files and pipes, with its exit status.

Run as: house_command_test.py HOUSE [unittest arguments], HOUSE being the
installed program. The documents are written here, with Python's json and cbor2,
so that nothing the tests expect comes from the program under test.
"""

import fcntl
import json
import os
import pathlib
import re
import shlex
import signal
import socket
import stat
import struct
import subprocess
import sys
import tempfile
import termios
import threading
import time
import unittest

import cbor2

HOUSE = ""


# The documents, as the format's table in the README describes them.
def document(class_name, members):
    return {"format": "house-object", "version": 1, "class": class_name, "object": members}


def date(day=1, month=1, year=2000, hour=0, minute=0, second=0):
    return {"day": day, "month": month, "year": year, "hour": hour, "minute": minute,
            "second": second}


def room(number, area):
    return document("CRoom", {"number": number, "area": area})


def cash_office(number, area, counter):
    return document("CCashOffice", {"number": number, "area": area, "counter": counter})


def house(rooms, founded=None):
    return document("CHouse", {"dateOfFoundation": founded or date(),
                               "rooms": [{"number": n, "area": a} for n, a in rooms]})


def a_date(**fields):
    return document("CDate", date(**fields))


def compact(doc):
    return json.dumps(doc, separators=(",", ":"), ensure_ascii=False).encode()


def cbor(doc):
    return cbor2.dumps(doc, canonical=True)


def json_lines(docs):
    return b"".join(compact(doc) + b"\n" for doc in docs)


def cbor_sequence(docs):
    return b"".join(cbor(doc) for doc in docs)


NEWER = {"format": "house-object", "version": 2, "class": "CRoom",
         "object": {"number": 1, "area": 2}}


def line_and_column(text, offset):
    """Where byte `offset` of `text` is, as editors count: from 1, the column in
    characters."""
    before = text[:offset]
    line = before.count(b"\n") + 1
    start = before.rfind(b"\n") + 1
    return line, len(before[start:].decode()) + 1


def refusal_places(stderr, name):
    """The places of the refusals of file `name` that stderr reports, in order:
    "LINE:COLUMN" or "@BYTE"."""
    pattern = re.compile(r"^%s:(\d+:\d+|@\d+): " % re.escape(name))
    return [m.group(1) for m in map(pattern.match, stderr.decode().splitlines()) if m]


def tagged(doc, number=55799):
    """The document as one CBOR item under a tag, which the readers refuse."""
    return cbor2.dumps(cbor2.CBORTag(number, doc), canonical=True)


class HouseTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.dir = pathlib.Path(self.folder.name)

    def tearDown(self):
        self.folder.cleanup()

    def write(self, name, data):
        path = self.dir / name
        path.write_bytes(data)
        return path

    def run_house(self, *arguments, stdin=None, jobs=None):
        command = [HOUSE, *map(str, arguments)]
        if jobs is not None:
            command[2:2] = ["--jobs", str(jobs)]
        return subprocess.run(command, input=stdin, capture_output=True, cwd=self.dir,
                              timeout=300)

    def assert_ran(self, result, status, stderr_lines=None, stdout=None):
        message = f"stdout {result.stdout[:2000]!r}\nstderr {result.stderr[:2000]!r}"
        self.assertEqual(result.returncode, status, message)
        if stderr_lines is not None:
            self.assertEqual(result.stderr.decode().splitlines(), stderr_lines, message)
        if stdout is not None:
            self.assertEqual(result.stdout, stdout, message)


# A file of each form with a refused record, and where the refusal is.
def refused_version(form):
    """The file, and the refusal's place: (line, column) or byte."""
    good = [room(10, 20), house([(1, 10)])]
    if form == "jsonl":
        text = json_lines([good[0], NEWER, good[1]])
        start = text.index(b'"version":2') + len(b'"version":')
        return text, "%d:%d" % line_and_column(text, start)
    if form == "json":
        text = json.dumps(NEWER, indent=2).encode()
        start = text.index(b'"version": 2') + len(b'"version": ')
        return text, "%d:%d" % line_and_column(text, start)
    if form == "cborseq":
        first = cbor(good[0])
        bad = cbor(NEWER)
        data = first + bad + cbor(good[1])
        value = len(first) + bad.index(b"\x67version") + len(b"\x67version")
        return data, "@%d" % value
    bad = cbor(NEWER)
    return bad, "@%d" % (bad.index(b"\x67version") + len(b"\x67version"))


class CheckTest(HouseTest):
    def test_good_files_of_every_form(self):
        docs = [room(10, 20), cash_office(11, 21, 3), house([(1, 10), (2, 20)]), a_date()]
        files = {"rooms.jsonl": json_lines(docs), "rooms.cborseq": cbor_sequence(docs),
                 "house.json": json.dumps(docs[2], indent=4).encode(),
                 "house.cbor": cbor(docs[2])}
        for name, data in files.items():
            with self.subTest(name=name):
                self.write(name, data)
                summary = "1 object" if name.startswith("house") else "4 objects"
                self.assert_ran(self.run_house("check", name), 0,
                                [f"{summary}, 0 refused"], b"")

    def test_refusals_say_where_in_the_file(self):
        for form in ("json", "jsonl", "cbor", "cborseq"):
            with self.subTest(form=form):
                data, place = refused_version(form)
                name = "bad." + form
                self.write(name, data)
                accepted = 2 if form in ("jsonl", "cborseq") else 0
                expected = [f'{name}:{place}: at "/version": version 2 is newer than this '
                            "reader's version 1",
                            f"{accepted} objects, 1 refused"]
                self.assert_ran(self.run_house("check", name), 1, expected, b"")
                # The same through a pipe, named by --from.
                expected[0] = expected[0].replace(name, "-", 1)
                self.assert_ran(self.run_house("check", "--from", form, "-", stdin=data), 1,
                                expected, b"")

    def test_cut_files(self):
        docs = [room(10, 20), house([(1, 10), (2, 20)])]
        whole = {"jsonl": json_lines(docs), "cborseq": cbor_sequence(docs),
                 "json": compact(docs[1]), "cbor": cbor(docs[1])}
        for form, data in whole.items():
            with self.subTest(form=form):
                cut = data[:-7]
                self.write("cut." + form, cut)
                result = self.run_house("check", "cut." + form)
                lines = result.stderr.decode().splitlines()
                accepted = "1 object" if form in ("jsonl", "cborseq") else "0 objects"
                self.assert_ran(result, 1)
                self.assertEqual(lines[-1], f"{accepted}, 1 refused")
                self.assertEqual(len(lines), 2)
                if form.startswith("json"):
                    line, column = line_and_column(cut, len(cut))
                    self.assertTrue(lines[0].startswith(f"cut.{form}:{line}:{column}: "), lines)
                else:
                    self.assertRegex(lines[0], r"^cut\.%s:@\d+: " % form)
                if form == "cborseq":
                    self.assertTrue(lines[0].endswith("; the rest of the file is not read"))

    def test_bytes_whose_end_cannot_be_found_end_the_reading(self):
        first, last = cbor(room(10, 20)), cbor(room(11, 21))
        # Between two rooms: an item refused as a record, after which the
        # second room is read, or bytes that are no CBOR item, which end it.
        cases = [("a map of a key and its value", b"\xbf\x01\x02\xff", 2, False),
                 ("a map of a key and no value", b"\xbf\x01\xff", 1, True),
                 ("a tag with a break for its item", b"\x9f\xc1\xff", 1, True),
                 ("a break in a definite array", b"\x9f\x81\xff", 1, True)]
        for name, between, accepted, ends in cases:
            with self.subTest(name=name):
                self.write("odd.cborseq", first + between + last)
                result = self.run_house("check", "odd.cborseq")
                self.assert_ran(result, 1)
                lines = result.stderr.decode().splitlines()
                self.assertEqual(refusal_places(result.stderr, "odd.cborseq"), ["@%d" % len(first)])
                self.assertEqual(lines[0].endswith("the rest of the file is not read"), ends, lines)
                self.assertRegex(lines[-1], r"^%d objects?, 1 refused$" % accepted)

    def test_as_refuses_other_classes(self):
        text = json_lines([room(10, 20), cash_office(11, 21, 1), house([(1, 10)])])
        self.write("mixed.jsonl", text)
        lines = text.split(b"\n")
        cases = {"CRoom": [2, 3], "CCashOffice": [1, 3], "CHouse": [1, 2], "CDate": [1, 2, 3]}
        summaries = {2: "1 object, 2 refused", 3: "0 objects, 3 refused"}
        for name, refused in cases.items():
            with self.subTest(class_name=name):
                result = self.run_house("check", "--as", name, "mixed.jsonl")
                self.assert_ran(result, 1)
                stderr = result.stderr.decode().splitlines()
                places = []
                for line in refused:
                    column = lines[line - 1].index(b'"class":"') + len(b'"class":') + 1
                    places.append(f"mixed.jsonl:{line}:{column}: at \"/class\": ")
                self.assertEqual([s[:len(p)] for s, p in zip(stderr, places)], places)
                self.assertEqual(stderr[-1], summaries[len(refused)])

    def test_every_file_is_checked(self):
        self.write("a.jsonl", json_lines([room(1, 2)]))
        self.write("b.cbor", cbor(NEWER))
        result = self.run_house("check", "a.jsonl", "b.cbor")
        self.assert_ran(result, 1)
        self.assertEqual(result.stderr.decode().splitlines()[-1], "1 object, 1 refused")

    def test_from_names_the_form_whatever_the_extension(self):
        docs = [room(10, 20), room(11, 21)]
        text = ["Room no. 10 covers an area of 20 square feet.\n",
                "Room no. 11 covers an area of 21 square feet.\n"]
        # Each file named as another form than the one it holds.
        cases = [("rooms.json", "jsonl", json_lines(docs), 2),
                 ("rooms.jsonl", "cborseq", cbor_sequence(docs), 2),
                 ("room.cborseq", "json", json.dumps(docs[0], indent=2).encode(), 1),
                 ("room.json", "cbor", cbor(docs[0]), 1)]
        for name, form, data, count in cases:
            with self.subTest(name=name, form=form):
                self.write(name, data)
                self.assert_ran(self.run_house("check", "--from", form, name), 0)
                self.assert_ran(self.run_house("show", "--from", form, name), 0,
                                stdout="".join(text[:count]).encode())

    def test_a_column_counts_each_character_once(self):
        # A raw tab in a string is refused where it stands, past characters of
        # two, three and four bytes.
        lines = ['{"format":"h\u00fc\t"}', '{"format":"\u20ac\u20ac\u20ac\t"}',
                 '{"\U0001f600\t":1}']
        files = {"chars.jsonl": "".join(line + "\n" for line in lines).encode(),
                 "chars.json": '{\n  "format": "h\u00fc\u20ac\U0001f600\t"\n}\n'.encode()}
        for name, data in files.items():
            with self.subTest(name=name):
                self.write(name, data)
                places = ["%d:%d" % line_and_column(data, tab.start())
                          for tab in re.finditer(b"\t", data)]
                result = self.run_house("check", name)
                self.assert_ran(result, 1)
                self.assertEqual(refusal_places(result.stderr, name), places)


class ShowTest(HouseTest):
    DOCS = [a_date(day=27, month=12, year=1978), room(10, 20), cash_office(11, 21, 3),
            house([(10, 20), (11, 21)], date(27, 12, 1978))]
    TEXT = ("27.12.1978 - 00:00:00\n"
            "Room no. 10 covers an area of 20 square feet.\n"
            "Room no. 11 covers an area of 21 square feet.\n Counter no. 3.\n"
            "The house was founded on 27.12.1978 - 00:00:00 and consists of 2 rooms: \n"
            "   Room no. 10 covers an area of 20 square feet.\n\n"
            "   Room no. 11 covers an area of 21 square feet.\n\n")

    def test_text_of_every_form_through_files_and_pipes(self):
        for form, data in (("jsonl", json_lines(self.DOCS)), ("cborseq", cbor_sequence(self.DOCS))):
            with self.subTest(form=form):
                self.write("all." + form, data)
                self.assert_ran(self.run_house("show", "all." + form), 0, [],
                                self.TEXT.encode())
                self.assert_ran(self.run_house("show", "--text", "--from", form, "-", stdin=data),
                                0, [], self.TEXT.encode())

    def test_json_and_debug(self):
        self.write("house.cbor", cbor(self.DOCS[3]))
        self.assert_ran(self.run_house("show", "--json", "house.cbor"), 0, [],
                        json.dumps(self.DOCS[3], indent=2).encode() + b"\n")
        debug = ("DEBUG info for 'CHouse'\n  m_dtDateOfFoundation=27.12.1978 - 00:00:00\n"
                 "   m_nCount=2\n  m_vecSet=\n"
                 "        Room no. 10 covers an area of 20 square feet.\n\n"
                 "        Room no. 11 covers an area of 21 square feet.\n\n")
        self.assert_ran(self.run_house("show", "--debug", "house.cbor"), 0, [], debug.encode())

    def test_refused_records_are_reported_and_the_rest_shown(self):
        data, place = refused_version("jsonl")
        self.write("bad.jsonl", data)
        result = self.run_house("show", "bad.jsonl")
        self.assert_ran(result, 1, stdout=(
            "Room no. 10 covers an area of 20 square feet.\n"
            "The house was founded on 01.01.2000 - 00:00:00 and consists of 1 rooms: \n"
            "   Room no. 1 covers an area of 10 square feet.\n\n").encode())
        self.assertTrue(result.stderr.decode().startswith(f"bad.jsonl:{place}: "))


class ConvertTest(HouseTest):
    DOCS = [room(10, 20), house([(1, 10), (2, 20)]), a_date()]

    def test_every_form_into_every_other(self):
        many = {"jsonl": json_lines(self.DOCS), "cborseq": cbor_sequence(self.DOCS)}
        one = {"json": compact(self.DOCS[1]), "cbor": cbor(self.DOCS[1]),
               "jsonl": json_lines(self.DOCS[1:2]), "cborseq": cbor(self.DOCS[1])}
        for source, data in list(many.items()) + [("json", one["json"]), ("cbor", one["cbor"])]:
            expected = many if source in many else one
            for target, written in expected.items():
                with self.subTest(source=source, target=target):
                    self.write("in." + source, data)
                    self.assert_ran(self.run_house("convert", "in." + source, "out." + target),
                                    0, [], b"")
                    self.assertEqual((self.dir / ("out." + target)).read_bytes(), written)
                    # Through pipes, the forms named.
                    result = self.run_house("convert", "--from", source, "--to", target, "-",
                                            "-", stdin=data)
                    self.assert_ran(result, 0, [], written)

    def test_many_objects_into_one_document_is_refused(self):
        self.write("in.jsonl", json_lines(self.DOCS))
        result = self.run_house("convert", "in.jsonl", "out.json")
        self.assert_ran(result, 2, stdout=b"")
        self.assertIn("out.json", result.stderr.decode())
        self.assertFalse((self.dir / "out.json").exists())

    def test_a_refused_record_stops_with_nothing_written(self):
        data, place = refused_version("cborseq")
        self.write("in.cborseq", data)
        self.write("out.jsonl", b"old\n")
        result = self.run_house("convert", "in.cborseq", "out.jsonl")
        self.assert_ran(result, 1)
        self.assertTrue(result.stderr.decode().startswith(f"in.cborseq:{place}: "))
        self.assertEqual((self.dir / "out.jsonl").read_bytes(), b"old\n")
        self.assertEqual(sorted(p.name for p in self.dir.iterdir()), ["in.cborseq", "out.jsonl"])

    def test_skip_bad_passes_over_refused_records_and_says_so(self):
        data, place = refused_version("jsonl")
        self.write("in.jsonl", data)
        out = self.write("out.cborseq", b"old")
        os.chmod(out, 0o640)
        result = self.run_house("convert", "--skip-bad", "in.jsonl", "out.cborseq")
        self.assert_ran(result, 1)
        lines = result.stderr.decode().splitlines()
        self.assertTrue(lines[0].startswith(f"in.jsonl:{place}: "))
        self.assertIn("skipped", lines[0])
        self.assertEqual(lines[-1], "2 objects written to out.cborseq, 1 skipped")
        self.assertEqual(out.read_bytes(), cbor_sequence([room(10, 20), house([(1, 10)])]))
        self.assertEqual(stat.S_IMODE(out.stat().st_mode), 0o640)

    def test_from_and_to_name_the_forms_whatever_the_extensions(self):
        one = self.DOCS[1]
        # The arguments, what IN holds, and what OUT is to hold.
        cases = [(["--from", "cborseq", "in.jsonl", "out.cborseq"], cbor_sequence(self.DOCS),
                  cbor_sequence(self.DOCS)),
                 (["--to", "cborseq", "in.jsonl", "out.json"], json_lines(self.DOCS),
                  cbor_sequence(self.DOCS)),
                 (["--from", "json", "--to", "cbor", "in.cborseq", "out.jsonl"], compact(one),
                  cbor(one)),
                 (["--from", "cbor", "--to", "jsonl", "in.json", "out.cbor"], cbor(one),
                  json_lines([one]))]
        for arguments, data, written in cases:
            with self.subTest(arguments=arguments):
                self.write(arguments[-2], data)
                self.assert_ran(self.run_house("convert", *arguments), 0, stdout=b"")
                self.assertEqual((self.dir / arguments[-1]).read_bytes(), written)


class RepairTest(HouseTest):
    GOOD = [room(n, 10 * n) for n in range(1, 6)] + [house([(1, 10), (2, 20)])]

    def records(self, form):
        return [compact(d) + b"\n" for d in self.GOOD] if form == "jsonl" else \
            [cbor(d) for d in self.GOOD]

    def killed_writer(self, form):
        """A writer killed halfway through its last record: the bytes of its
        whole records and the file it left."""
        records = self.records(form)
        path = self.dir / ("log." + form)
        half = records[-1][: len(records[-1]) // 2]
        script = ("import sys, time\n"
                  "out = open(sys.argv[1], 'wb', buffering=0)\n"
                  f"for record in {records[:-1]!r}:\n"
                  "    out.write(record)\n"
                  f"out.write({half!r})\n"
                  "print('cut', flush=True)\n"
                  "time.sleep(60)\n")
        writer = subprocess.Popen([sys.executable, "-c", script, str(path)],
                                  stdout=subprocess.PIPE)
        self.assertEqual(writer.stdout.readline(), b"cut\n")
        writer.send_signal(signal.SIGKILL)
        writer.wait()
        writer.stdout.close()
        return b"".join(records[:-1]), path

    def test_a_writer_killed_mid_record(self):
        for form in ("jsonl", "cborseq"):
            with self.subTest(form=form):
                whole, path = self.killed_writer(form)
                os.chmod(path, 0o604)
                cut = path.stat().st_size - len(whole)
                result = self.run_house("repair", path.name)
                self.assert_ran(result, 1)
                lines = result.stderr.decode().splitlines()
                self.assertEqual(len(lines), 2, lines)
                if form == "jsonl":
                    self.assertTrue(lines[0].startswith(f"{path.name}:6:"), lines)
                else:
                    self.assertTrue(lines[0].startswith(f"{path.name}:@"), lines)
                self.assertEqual(lines[1], f"{path.name}: 5 records kept, 1 dropped ({cut} bytes)")
                self.assertEqual(path.read_bytes(), whole)
                self.assertEqual(stat.S_IMODE(path.stat().st_mode), 0o604)
                self.assertEqual([p.name for p in self.dir.iterdir()], [path.name])
                path.unlink()

    def test_refused_records_anywhere_are_dropped_and_the_rest_kept_byte_for_byte(self):
        good = self.records("jsonl")
        good[1] = good[1][:-1] + b"\r\n"  # kept as it is
        bad = [b"\n", compact(NEWER) + b"\n", b"{\"format\"\n"]
        data = bad[0] + good[0] + good[1] + bad[1] + b"".join(good[2:4]) + bad[2] + \
            b"".join(good[4:])
        path = self.write("log.jsonl", data)
        dry = self.run_house("repair", "--dry-run", path.name)
        self.assert_ran(dry, 1)
        self.assertEqual(path.read_bytes(), data)
        self.assertEqual([line.split(":")[1] for line in dry.stderr.decode().splitlines()[:3]],
                         ["1", "4", "7"])
        result = self.run_house("repair", path.name)
        self.assert_ran(result, 1)
        self.assertEqual(result.stderr.decode().splitlines()[-1],
                         f"log.jsonl: 6 records kept, 3 dropped ({len(b''.join(bad))} bytes)")
        self.assertEqual(path.read_bytes(), b"".join(good))

    def test_nothing_to_drop_leaves_the_file_untouched(self):
        path = self.write("log.cborseq", b"".join(self.records("cborseq")))
        before = path.stat()
        self.assert_ran(self.run_house("repair", path.name), 0,
                        ["log.cborseq: nothing to drop, 6 records kept"])
        after = path.stat()
        self.assertEqual((before.st_ino, before.st_mtime_ns), (after.st_ino, after.st_mtime_ns))

    def test_a_symbolic_link_is_followed_to_the_file_it_names(self):
        good = self.records("jsonl")
        (self.dir / "data").mkdir()
        target = self.write("data/log.jsonl", b"".join(good[:3]) + b"{\n" + b"".join(good[3:]))
        # A link to a link, each relative to its folder.
        (self.dir / "data" / "current.jsonl").symlink_to("log.jsonl")
        link = self.dir / "log.jsonl"
        link.symlink_to("data/current.jsonl")
        result = self.run_house("repair", "log.jsonl")
        self.assert_ran(result, 1)
        self.assertEqual(result.stderr.decode().splitlines()[-1],
                         "log.jsonl: 6 records kept, 1 dropped (2 bytes)")
        self.assertEqual(os.readlink(link), "data/current.jsonl")
        self.assertEqual(os.readlink(self.dir / "data" / "current.jsonl"), "log.jsonl")
        self.assertEqual(target.read_bytes(), b"".join(good))
        self.assertEqual(sorted(p.name for p in (self.dir / "data").iterdir()),
                         ["current.jsonl", "log.jsonl"])
        # What is appended through the link reaches the mended file.
        with open(link, "ab") as log:
            log.write(good[0])
        self.assertEqual(target.read_bytes(), b"".join(good) + good[0])

    def test_a_file_it_may_not_replace_is_refused_before_anything_is_said(self):
        good = self.records("jsonl")
        data = b"".join(good[:2]) + compact(NEWER) + b"\n" + b"".join(good[2:])
        path = self.write("log.jsonl", data)
        os.chmod(path, 0o444)
        user = {}
        if os.geteuid() == 0:
            # Root may write any file: repair runs as nobody, who may only read it.
            os.chmod(self.dir, 0o755)
            user["preexec_fn"] = lambda: (os.setgroups([]), os.setgid(65534), os.setuid(65534))
        before = path.stat()
        # Read before it was written, so that a read marks it (relatime).
        os.utime(path, ns=(before.st_mtime_ns - 10**12, before.st_mtime_ns))
        before = path.stat()
        result = subprocess.run([HOUSE, "repair", path.name], cwd=self.dir, capture_output=True,
                                timeout=60, **user)
        self.assert_ran(result, 2, stdout=b"")
        lines = result.stderr.decode().splitlines()
        self.assertEqual(len(lines), 1, lines)
        self.assertIn("log.jsonl", lines[0])
        self.assertIn("Permission denied", lines[0])
        after = path.stat()
        self.assertEqual(path.read_bytes(), data)
        self.assertEqual((before.st_ino, before.st_mtime_ns, before.st_atime_ns),
                         (after.st_ino, after.st_mtime_ns, after.st_atime_ns))
        # Only saying what it would drop needs no more than reading it.
        dry = subprocess.run([HOUSE, "repair", "--dry-run", path.name], cwd=self.dir,
                             capture_output=True, timeout=60, **user)
        self.assert_ran(dry, 1)
        self.assertEqual(dry.stderr.decode().splitlines()[-1],
                         f"log.jsonl: 6 records would be kept, 1 would be dropped "
                         f"({len(compact(NEWER)) + 1} bytes)")

    def test_only_sequences_are_repaired(self):
        self.write("house.json", compact(house([])))
        self.assert_ran(self.run_house("repair", "house.json"), 2)

    def test_from_names_the_form_whatever_the_extension(self):
        good = self.records("jsonl")
        path = self.write("log.cborseq", b"".join(good[:3]) + compact(NEWER) + b"\n" +
                          b"".join(good[3:]))
        self.assert_ran(self.run_house("repair", "--from", "jsonl", path.name), 1)
        self.assertEqual(path.read_bytes(), b"".join(good))

    def test_none_kept_is_said_0_records(self):
        cases = [("empty.jsonl", b"", []), ("empty.cborseq", b"", []),
                 ("bad.jsonl", compact(NEWER) + b"\n{\"format\"\n", []),
                 ("bad.cborseq", cbor(NEWER), ["--dry-run"])]
        for name, data, options in cases:
            with self.subTest(name=name, options=options):
                self.write(name, data)
                result = self.run_house("repair", *options, name)
                self.assertRegex(result.stderr.decode(), r"(?<!\d)0 records(?!\w)")

    def test_standard_input_is_not_mended(self):
        for form, bad in (("jsonl", compact(NEWER) + b"\n"), ("cborseq", cbor(NEWER))):
            with self.subTest(form=form):
                data = b"".join(self.records(form)) + bad
                result = self.run_house("repair", "--from", form, "-", stdin=data)
                self.assert_ran(result, 2)
                self.assertNotEqual(result.stderr, b"")
                self.assertEqual(list(self.dir.iterdir()), [])


# Every record the library's writers write begins with these bytes, up to the
# class's name: what repair looks for to find the next record after damage.
ENVELOPES = {"jsonl": b'{"format":"house-object","version":1,"class":"',
             "cborseq": bytes.fromhex("a4 65 63 6c 61 73 73")}


class RepairDamageTest(HouseTest):
    """Bytes changed or lost in the middle of a long sequence, in records read
    in chunks of 256 KiB: every whole good record after them is kept, byte for
    byte, and the bytes dropped are told by their range."""

    def long_records(self, form):
        """About 5 MiB of records of every class, houses of many sizes among
        them, each record's bytes."""
        kinds = [lambda n: house([(r, n) for r in range(1, n % 40)]),
                 lambda n: cash_office(n, n, 3), lambda n: a_date(year=n),
                 lambda n: room(n, n), lambda n: room(n, 2 * n)]
        docs = [kinds[n % 5](n) for n in range(30000)]
        if form == "jsonl":
            return [compact(doc) + b"\n" for doc in docs]
        return [cbor(doc) for doc in docs]

    @staticmethod
    def starts(records):
        starts = [0]
        for record in records:
            starts.append(starts[-1] + len(record))
        return starts

    def straddling(self, records, boundary):
        """The record whose bytes go on past `boundary`."""
        starts = self.starts(records)
        return next(k for k in range(len(records)) if starts[k + 1] > boundary)

    def damaged(self, form, records):
        """Four records, each with one byte changed, and how each is told: a
        range of bytes, or the refused record's place."""
        # The records after the first are a house, a cash office and a date,
        # whose class names are each of another length.
        middle = len(records) // 2 + 4
        at_chunk = self.straddling(records, 2 << 20)
        late = len(records) - 200
        if form == "cborseq":
            # Its object's map head says one pair more, so that its extent
            # takes in the next two records; a version that is not this
            # reader's; the head of a map of five; a text head that is not
            # well-formed.
            inner = records[middle].index(b"\x66object\xa2") + 7
            version = records[middle + 2].index(b"\x67version") + 8
            changes = {middle: (inner, 0xA3), middle + 2: (version, 0x02), at_chunk: (0, 0xA5),
                       late: (records[late].index(b"\x66object"), 0x7C)}
            told = {k: "range" for k in changes}
            told[middle + 2] = "@%d" % (sum(map(len, records[:middle + 2])) + version)
        else:
            # A feed lost, which joins the record to the next one's line; a
            # key's quote, a line's brace and another key's quote changed.
            changes = {middle: (len(records[middle]) - 1, 0x0B),
                       middle + 2: (records[middle + 2].index(b'"class"'), ord("#")),
                       at_chunk: (0, ord("[")),
                       late: (records[late].index(b'"object"'), ord("#"))}
            # Lines after the lost feed count one fewer.
            told = {middle: "range"}
            told.update({k: k + 1 - (k > middle) for k in (middle + 2, at_chunk, late)})
        broken = list(records)
        for k, (at, byte) in changes.items():
            record = bytearray(broken[k])
            self.assertNotEqual(record[at], byte)
            record[at] = byte
            broken[k] = bytes(record)
        return b"".join(broken), told

    def expected_drops(self, name, records, told, would):
        starts = self.starts(records)
        verb = "would be dropped" if would else "dropped"
        lines = []
        for k in sorted(told):
            if told[k] == "range":
                size = starts[k + 1] - starts[k]
                lines.append(f"{name}:@{starts[k]}-{starts[k + 1]}: {size} bytes {verb}: ")
            else:
                lines.append(f"{name}:{told[k]}:")
        return lines

    def assert_repaired(self, result, name, records, told, would):
        self.assert_ran(result, 1)
        lines = result.stderr.decode().splitlines()
        expected = self.expected_drops(name, records, told, would)
        self.assertEqual(len(lines), len(expected) + 1, lines)
        for line, start in zip(lines, expected):
            self.assertTrue(line.startswith(start), (line, start))
            self.assertGreater(len(line), len(start) + 4, line)
            if not start.endswith(": "):
                self.assertTrue(line.endswith("(would be dropped)" if would else "(dropped)"), line)
        dropped = sum(len(records[k]) for k in told)
        kept = len(records) - len(told)
        self.assertEqual(lines[-1], f"{name}: {kept} records would be kept, {len(told)} would be "
                                    f"dropped ({dropped} bytes)" if would else
                         f"{name}: {kept} records kept, {len(told)} dropped ({dropped} bytes)")
        return lines

    def test_a_changed_byte_drops_its_record_alone(self):
        for form in ("cborseq", "jsonl"):
            records = self.long_records(form)
            data, told = self.damaged(form, records)
            good = b"".join(r for k, r in enumerate(records) if k not in told)
            name = "log." + form
            said = []
            for jobs in (1, 3, 8):
                with self.subTest(form=form, jobs=jobs):
                    path = self.write(name, data)
                    dry = self.run_house("repair", "--dry-run", name, jobs=jobs)
                    self.assert_repaired(dry, name, records, told, would=True)
                    self.assertEqual(path.read_bytes(), data)
                    result = self.run_house("repair", name, jobs=jobs)
                    said.append(self.assert_repaired(result, name, records, told, would=False))
                    self.assertEqual(path.read_bytes(), good)
                    self.assertEqual(said[-1], said[0])

    def test_lost_bytes_across_chunks(self):
        """A MiB and a half of zeros and line feeds, from inside one record to
        inside another: each record wholly outside them is kept, and they are
        told as one range."""
        for form in ("cborseq", "jsonl"):
            with self.subTest(form=form):
                records = self.long_records(form)
                starts = self.starts(records)
                first = self.straddling(records, 1 << 20)
                begin = starts[first] + len(records[first]) // 2
                end = begin + (3 << 19)
                data = b"".join(records)
                data = data[:begin] + (bytes(63) + b"\n") * ((end - begin) // 64) + data[end:]
                lost = [k for k in range(len(records))
                        if starts[k + 1] > begin and starts[k] < end]
                name = "zeros." + form
                path = self.write(name, data)
                result = self.run_house("repair", name, jobs=4)
                self.assert_ran(result, 1)
                kept = [r for k, r in enumerate(records) if k not in lost]
                self.assertEqual(path.read_bytes(), b"".join(kept))
                lines = result.stderr.decode().splitlines()
                size = starts[lost[-1] + 1] - starts[first]
                self.assertEqual(len(lines), 2, lines[:5])
                self.assertTrue(lines[0].startswith(
                    f"{name}:@{starts[first]}-{starts[lost[-1] + 1]}: {size} bytes dropped: "),
                    lines)
                self.assertEqual(lines[1], f"{name}: {len(kept)} records kept, 1 dropped "
                                           f"({size} bytes)")

    def test_the_library_writes_every_record_with_the_envelope(self):
        docs = [a_date(), room(1, 2), cash_office(3, 4, 5), house([(1, 2), (3, 4)])]
        self.write("all.jsonl", json_lines(docs))
        for form, encode in (("jsonl", lambda d: compact(d) + b"\n"), ("cborseq", cbor)):
            with self.subTest(form=form):
                self.assert_ran(self.run_house("convert", "all.jsonl", "out." + form), 0)
                written = (self.dir / ("out." + form)).read_bytes()
                records = [encode(doc) for doc in docs]
                # The records the tests write are the library's, byte for byte.
                self.assertEqual(written, b"".join(records))
                for record in records:
                    self.assertTrue(record.startswith(ENVELOPES[form]), record)


class RepairWritersTest(HouseTest):
    """Another process writing to the file while repair runs: nothing it
    writes is lost. Either repair leaves the file as it is, with status 2, or
    it keeps what was written."""

    # The writer's records, which it makes from the first.
    APPENDED = [compact(room(n, 7)) + b"\n" for n in range(1, 4001)]
    TEMPLATE = compact(room(12345, 7)).replace(b"12345", b"%d") + b"\n"

    def damaged_log(self):
        records = [compact(house([(1, n), (2, n)])) + b"\n" for n in range(20000)]
        broken = list(records)
        broken[10000] = broken[10000].replace(b'"rooms"', b'"rooms:', 1)
        return b"".join(broken), b"".join(records[:10000] + records[10001:])

    WRITERS = {
        "held open": ("fd = os.open(path, os.O_WRONLY | os.O_APPEND)\n"
                      "for n, record in enumerate(records):\n"
                      "    os.write(fd, record)\n"
                      "    if n == 10: print('writing', flush=True)\n"
                      "    time.sleep(0.0005)\n"),
        "reopened each time": ("for n, record in enumerate(records):\n"
                               "    fd = os.open(path, os.O_WRONLY | os.O_APPEND)\n"
                               "    os.write(fd, record)\n"
                               "    os.close(fd)\n"
                               "    if n == 10: print('writing', flush=True)\n"
                               "    time.sleep(0.0005)\n"),
    }

    def test_a_writer_appending_loses_nothing(self):
        data, repaired = self.damaged_log()
        for writer, body in self.WRITERS.items():
            with self.subTest(writer=writer):
                path = self.write("log.jsonl", data)
                script = ("import os, sys, time\npath = sys.argv[1]\n"
                          f"records = [{self.TEMPLATE!r} % n for n in range(1, 4001)]\n" + body)
                process = subprocess.Popen([sys.executable, "-c", script, str(path)],
                                           stdout=subprocess.PIPE)
                self.assertEqual(process.stdout.readline(), b"writing\n")
                statuses = []
                for _ in range(3):
                    result = self.run_house("repair", path.name)
                    statuses.append(result.returncode)
                    # 0 once an earlier run mended it.
                    self.assertIn(result.returncode, (0, 1, 2), result.stderr)
                    if result.returncode == 2:
                        self.assertIn(b"left as it is", result.stderr)
                    time.sleep(0.1)
                self.assertIsNone(process.poll(), "the writer ended before the repairs")
                self.assertEqual(process.wait(), 0)
                process.stdout.close()
                after = path.read_bytes()
                appended = b"".join(self.APPENDED)
                self.assertTrue(after.endswith(appended), (statuses, len(after)))
                self.assertIn(after[:-len(appended)], (data, repaired), statuses)

    def test_a_writer_that_holds_the_file_open_and_writes_later_loses_nothing(self):
        """A writer that writes nothing while repair runs leaves nothing for
        the file's size or time to show; the file held open is refused."""
        data, _ = self.damaged_log()
        path = self.write("log.jsonl", data)
        # Only a lease sees such a writer; where the file system gives none,
        # the README says what repair cannot see.
        with open(path, "rb") as probe:
            try:
                fcntl.fcntl(probe, fcntl.F_SETLEASE, fcntl.F_RDLCK)
                fcntl.fcntl(probe, fcntl.F_SETLEASE, fcntl.F_UNLCK)
            except OSError as error:
                self.skipTest(f"no read lease on this file system: {error}")
        script = ("import os, sys\n"
                  "fd = os.open(sys.argv[1], os.O_WRONLY | os.O_APPEND)\n"
                  "print('open', flush=True)\n"
                  "sys.stdin.readline()\n"
                  f"os.write(fd, b''.join({self.TEMPLATE!r} % n for n in range(1, 4001)))\n")
        process = subprocess.Popen([sys.executable, "-c", script, str(path)],
                                   stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.assertEqual(process.stdout.readline(), b"open\n")
        result = self.run_house("repair", path.name)
        process.communicate(b"write\n")
        self.assertEqual(process.returncode, 0)
        self.assert_ran(result, 2)
        self.assertEqual(result.stderr.decode().splitlines(), [
            "house: log.jsonl: another process has it open for writing; it is left as it is"])
        self.assertEqual(path.read_bytes(), data + b"".join(self.APPENDED))

    def test_a_file_replaced_meanwhile_is_left_as_it_is(self):
        data, _ = self.damaged_log()
        path = self.write("log.jsonl", data * 4)
        process = subprocess.Popen([HOUSE, "repair", "--jobs", "1", path.name], cwd=self.dir,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        # Once it has the file open, another takes its place.
        opened = False
        while not opened and process.poll() is None:
            try:
                opened = any(os.readlink(entry) == str(path) for entry in
                             pathlib.Path(f"/proc/{process.pid}/fd").iterdir())
            except OSError:
                pass
        self.write("new", data[:1000])
        os.replace(self.dir / "new", path)
        still = process.poll() is None
        _, stderr = process.communicate()
        self.assertTrue(still, "repair ended before the file was replaced")
        self.assertEqual(process.returncode, 2, stderr)
        # The drops of a save that did not happen are not said.
        self.assertEqual(len(stderr.splitlines()), 1, stderr)
        self.assertIn(b"left as it is", stderr)
        self.assertEqual(path.read_bytes(), data[:1000])


class RepairMemoryTest(HouseTest):
    """Repair and --dry-run in memory that does not grow with the file: its
    records are written as they come, and what is dropped is held beside it
    until it is said."""

    # What a file three times as long may take at most beyond the shorter
    # one's peak: both are long enough to fill the chunks in flight, and
    # nothing else may grow.
    GROWTH = 16 << 20
    # What repair may take beyond its start, as the build allows (the
    # sanitizers' allocations take more).
    LIMIT = int(os.environ.get("HOUSE_REPAIR_MEMORY_MIB", "64")) << 20

    @staticmethod
    def peak(arguments, cwd):
        """The peak resident memory of the command, in bytes, as a fresh small
        process that runs it sees its child's."""
        script = ("import resource, subprocess, sys\n"
                  "subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, "
                  "stderr=subprocess.DEVNULL)\n"
                  "print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)\n")
        result = subprocess.run([sys.executable, "-c", script, HOUSE, *arguments], cwd=cwd,
                                capture_output=True, timeout=300)
        return int(result.stdout) * 1024

    def test_repair_and_dry_run_take_no_more_memory_for_a_longer_file(self):
        houses = [house([(1, n), (2, n)]) for n in range(1000)]
        # One line broken in every thousand; every other record refused, so
        # that the lines saying what was dropped are many; records between
        # MiBs of zeros, which begin no record.
        units = {"damaged": ("jsonl", json_lines(houses) + b"{\n"),
                 "refused": ("jsonl", json_lines([room(1, 2), NEWER])),
                 "zeroed": ("cborseq", cbor_sequence(houses) + bytes(1 << 20))}
        for kind, (form, unit) in units.items():
            self.write("start." + form, unit[:len(unit) // 1000])
            start = self.peak(["repair", "--jobs", "8", "start." + form], self.dir)
            for dry in ([], ["--dry-run"]):
                with self.subTest(kind=kind, dry=dry):
                    peaks = []
                    for mebibytes in (16, 48):
                        data = unit * ((mebibytes << 20) // len(unit))
                        path = self.write("log." + form, data)
                        peaks.append(self.peak(["repair", "--jobs", "8", *dry, path.name],
                                               self.dir))
                        if dry:
                            self.assertEqual(path.read_bytes(), data)
                        else:
                            self.assertLess(path.stat().st_size, len(data))
                    self.assertLess(peaks[1] - peaks[0], self.GROWTH, peaks)
                    self.assertLess(peaks[1] - start, self.LIMIT, (start, peaks))


class ExitStatusTest(HouseTest):
    def test_wrong_command_lines(self):
        self.write("a.jsonl", json_lines([room(1, 2)]))
        self.write("a.txt", json_lines([room(1, 2)]))
        cases = [[], ["frobnicate", "a.jsonl"], ["check"], ["check", "a.txt"],
                 ["check", "-"], ["check", "--jobs", "0", "a.jsonl"],
                 ["check", "--as", "CTent", "a.jsonl"], ["show", "--json", "--debug", "a.jsonl"],
                 ["convert", "a.jsonl"], ["convert", "a.jsonl", "out.yaml"],
                 ["check", "--from", "yaml", "a.txt"], ["repair", "a.jsonl", "a.jsonl"]]
        for arguments in cases:
            with self.subTest(arguments=arguments):
                result = self.run_house(*arguments)
                self.assert_ran(result, 2)
                self.assertNotEqual(result.stderr, b"")

    def test_files_that_cannot_be_read_or_saved(self):
        self.write("a.jsonl", json_lines([room(1, 2)]))
        (self.dir / "folder").mkdir()
        cases = [(["check", "missing.jsonl"], "missing.jsonl"),
                 (["stats", "--from", "cborseq", "folder"], "folder"),
                 (["convert", "a.jsonl", "no/such/folder.cborseq"], "no/such/folder.cborseq"),
                 (["convert", "a.jsonl", "folder", "--to", "jsonl"], "folder")]
        for arguments, path in cases:
            with self.subTest(arguments=arguments):
                result = self.run_house(*arguments)
                self.assert_ran(result, 2)
                self.assertIn(path, result.stderr.decode())

    def test_help_and_version(self):
        self.assert_ran(self.run_house("--version"), 0, [])
        for command in ([], ["check"], ["show"], ["convert"], ["repair"], ["stats"]):
            with self.subTest(command=command):
                result = self.run_house(*command, "--help")
                self.assert_ran(result, 0)
                self.assertIn(b"Usage:", result.stdout)

    def test_a_full_or_closed_standard_output(self):
        docs = [house([(n, n)]) for n in range(1, 20001)]
        self.write("many.jsonl", json_lines(docs))
        with open("/dev/full", "wb") as full:
            result = subprocess.run([HOUSE, "show", "many.jsonl"], stdout=full,
                                    stderr=subprocess.PIPE, cwd=self.dir)
        self.assertEqual(result.returncode, 2)
        self.assertIn(b"standard output", result.stderr)
        # A reader that stops reading: the command ends there, and quietly.
        process = subprocess.Popen([HOUSE, "show", "--json", "many.jsonl"],
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, cwd=self.dir)
        process.stdout.read(10)
        process.stdout.close()
        self.assertEqual(process.wait(), 2)
        self.assertEqual(process.stderr.read(), b"")
        process.stderr.close()
        # No standard output at all.
        result = subprocess.run([HOUSE, "stats", "many.jsonl"], stdout=subprocess.DEVNULL,
                                stderr=subprocess.PIPE, cwd=self.dir,
                                preexec_fn=lambda: os.close(1))
        self.assertEqual(result.returncode, 2)


class StatsTest(HouseTest):
    def test_counts_per_class_and_the_houses_rooms_and_dates(self):
        docs = [house([(1, 1), (2, 2), (3, 3)], date(5, 6, 1990)), room(1, 2), a_date(),
                house([(1, 1)], date(31, 12, 1989, 23, 59, 59)), cash_office(1, 2, 3),
                house([(n, n) for n in range(1, 8)], date(1, 1, 1990)), room(3, 4)]
        expected = ("CDate: 1\nCRoom: 2\nCCashOffice: 1\nCHouse: 3\n"
                    "  rooms: least 1, most 7, total 11\n"
                    "  founded: earliest 31.12.1989 - 23:59:59, latest 05.06.1990 - 00:00:00\n")
        for form, data in (("jsonl", json_lines(docs)), ("cborseq", cbor_sequence(docs))):
            with self.subTest(form=form):
                self.write("all." + form, data)
                self.assert_ran(self.run_house("stats", "all." + form), 0, [], expected.encode())
                self.assert_ran(self.run_house("stats", "--from", form, "-", stdin=data), 0, [],
                                expected.encode())

    def test_refused_records_are_reported(self):
        data, place = refused_version("cborseq")
        self.write("bad.cborseq", data)
        result = self.run_house("stats", "bad.cborseq")
        self.assert_ran(result, 1, stdout=(
            "CRoom: 1\nCHouse: 1\n  rooms: least 1, most 1, total 1\n"
            "  founded: earliest 01.01.2000 - 00:00:00, latest 01.01.2000 - 00:00:00\n"
            "refused: 1\n").encode())
        self.assertTrue(result.stderr.decode().startswith(f"bad.cborseq:{place}: "))


MIB = 1 << 20


def spread(good, bad):
    """The record `good` repeated, with each of `bad` (a record, the index of
    its refused byte, and how many MiB into the file it goes) put in at the
    first record's end past its place, and a MiB and a half of `good` after
    the last. Gives the bytes, each bad record's offset, the good records
    before each, and the good records in all."""
    parts, offsets, before = [], [], []
    size = count = 0
    for record, _, place in bad:
        repeats = (int(place * MIB) - size) // len(good) + 1
        parts += [good * repeats, record]
        count += repeats
        offsets.append(size + repeats * len(good))
        before.append(count)
        size = offsets[-1] + len(record)
    tail = 3 * MIB // 2 // len(good)
    parts.append(good * tail)
    return b"".join(parts), offsets, before, count + tail


class JobsTest(HouseTest):
    """Ten MiB of JSON Lines and seven of CBOR, so that the records are read in
    many chunks of 256 KiB, with refused records in many places; and files of
    some five MiB, written once, whose refused records' places are known."""

    # A house per line, and refused lines from the second chunk on: past
    # characters of two, three and four bytes, and of a newer version.
    LINE = compact(house([(r, r) for r in range(1, 10)])) + b"\n"
    WIDE = '{"format":"h\u00fc\u20ac\U0001f600\t"}\n'.encode()
    NEWER_LINE = compact(NEWER) + b"\n"
    TWO = NEWER_LINE.index(b'"version":') + len(b'"version":')
    TAB = WIDE.index(b"\t")
    LINES = [(WIDE, TAB, 1.4), (NEWER_LINE, TWO, 1.7), (WIDE, TAB, 2.5), (NEWER_LINE, TWO, 3.5)]
    # A room per item, tagged ones (refused at their tag) and newer ones in
    # every chunk.
    ITEM = cbor(room(1, 2))
    NEWER_ITEM = cbor(NEWER)
    VERSION = NEWER_ITEM.index(b"\x67version") + len(b"\x67version")
    ITEMS = [(tagged(cash_office(5, 6, 7)), 0, 0.5), (NEWER_ITEM, VERSION, 1.3),
             (tagged(room(3, 4), 1), 0, 1.6), (NEWER_ITEM, VERSION, 2.7),
             (tagged(house([(1, 1)]), 1000), 0, 3.4), (NEWER_ITEM, VERSION, 3.9)]

    @classmethod
    def setUpClass(cls):
        cls.shared = tempfile.TemporaryDirectory()
        folder = pathlib.Path(cls.shared.name)
        cls.chunked = {}
        for name, good, bad in (("chunks.jsonl", cls.LINE, cls.LINES),
                                ("chunks.cborseq", cls.ITEM, cls.ITEMS)):
            data, offsets, before, good_count = spread(good, bad)
            (folder / name).write_bytes(data)
            if name.endswith(".jsonl"):
                places = ["%d:%d" % line_and_column(data, offset + at)
                          for offset, (_, at, _) in zip(offsets, bad)]
            else:
                places = ["@%d" % (offset + at) for offset, (_, at, _) in zip(offsets, bad)]
            cls.chunked[name] = {"places": places, "before": before, "good": good_count}

    @classmethod
    def tearDownClass(cls):
        cls.shared.cleanup()

    def chunked_file(self, name):
        """The file of many chunks, in this test's folder, and what it holds."""
        os.link(pathlib.Path(self.shared.name) / name, self.dir / name)
        return self.chunked[name]

    def records(self):
        docs = []
        for n in range(1, 40001):
            if n % 997 == 0:
                docs.append(NEWER)
            elif n % 1409 == 0:
                docs.append({"format": "house-object", "version": 1, "class": "CRoom",
                             "object": {"number": n, "area": True}})
            else:
                docs.append(house([(r, n) for r in range(1, 1 + n % 9)], date(1, 1, 1900 + n % 200)))
        return docs

    def test_the_same_output_on_any_number_of_threads(self):
        docs = self.records()
        refused = sum(1 for n in range(1, 40001) if n % 997 == 0 or n % 1409 == 0)
        files = {"many.jsonl": json_lines(docs), "many.cborseq": cbor_sequence(docs)}
        for name, data in files.items():
            self.write(name, data)
            for command in (["check"], ["stats"], ["convert", "--skip-bad"]):
                with self.subTest(name=name, command=command):
                    outcomes = []
                    for jobs in (1, 3, 8):
                        arguments = [*command, "--jobs", jobs, name]
                        if command[0] == "convert":
                            arguments += ["-", "--to", "cborseq" if "jsonl" in name else "jsonl"]
                        result = self.run_house(*arguments)
                        self.assert_ran(result, 1)
                        outcomes.append((result.stdout, result.stderr))
                    self.assertEqual(outcomes[1], outcomes[0])
                    self.assertEqual(outcomes[2], outcomes[0])
                    refusals = [line for line in outcomes[0][1].decode().splitlines()
                                if line.startswith(name)]
                    self.assertEqual(len(refusals), refused)
        # What the threads wrote is each good record, in order.
        good = [doc for doc in docs if doc is not NEWER and doc["object"].get("area") is not True]
        result = self.run_house("convert", "--skip-bad", "--jobs", 8, "many.jsonl", "out.cborseq")
        self.assert_ran(result, 1)
        self.assertEqual((self.dir / "out.cborseq").read_bytes(), cbor_sequence(good))

    def test_refusals_in_later_chunks_are_placed_in_the_file(self):
        for name in ("chunks.jsonl", "chunks.cborseq"):
            places = self.chunked_file(name)["places"]
            for jobs in (1, 4):
                with self.subTest(name=name, jobs=jobs):
                    result = self.run_house("check", "--jobs", jobs, name)
                    self.assert_ran(result, 1)
                    self.assertEqual(refusal_places(result.stderr, name), places)

    def test_a_tagged_item_is_one_record(self):
        held = self.chunked_file("chunks.cborseq")
        for jobs in (1, 4):
            with self.subTest(jobs=jobs):
                result = self.run_house("convert", "--skip-bad", "--jobs", jobs, "chunks.cborseq",
                                        "-", "--to", "cborseq")
                self.assert_ran(result, 1, stdout=self.ITEM * held["good"])
                self.assertEqual(refusal_places(result.stderr, "chunks.cborseq"), held["places"])

    def test_convert_takes_nothing_after_the_first_refusal(self):
        held = self.chunked_file("chunks.jsonl")
        before = cbor(house([(r, r) for r in range(1, 10)])) * held["before"][0]
        # Threads that take the chunks in flight, as they come, and at the end.
        for jobs in (1, 2, 8):
            with self.subTest(jobs=jobs):
                result = self.run_house("convert", "--jobs", jobs, "chunks.jsonl", "-", "--to",
                                        "cborseq")
                self.assert_ran(result, 1)
                self.assertEqual(refusal_places(result.stderr, "chunks.jsonl"),
                                 held["places"][:1])
                self.assertTrue(before.startswith(result.stdout), len(result.stdout))

    def test_the_same_bytes_through_a_pipe_on_any_number_of_threads(self):
        docs = [house([(r, n) for r in range(1, 1 + n % 7)]) for n in range(1, 20001)]
        docs[777] = NEWER
        data = json_lines(docs)
        written = cbor_sequence(doc for doc in docs if doc is not NEWER)
        for jobs in (1, 3, 8):
            with self.subTest(jobs=jobs):
                result = self.run_house("convert", "--skip-bad", "--from", "jsonl", "--to",
                                        "cborseq", "-", "-", stdin=data, jobs=jobs)
                self.assert_ran(result, 1, stdout=written)


def house_line(*arguments):
    """The command line of the program under test, for a shell."""
    return " ".join(shlex.quote(str(argument)) for argument in [HOUSE, *arguments])


def in_bytes(size):
    """ "12.5 MiB" as bytes."""
    number, unit = size.split()
    return float(number) * {"B": 1, "KiB": 1 << 10, "MiB": 1 << 20, "GiB": 1 << 30}[unit]


def screen(output):
    """The lines a terminal shows once it has been sent `output`: a carriage
    return goes back to the line's start, ESC [ K blanks the rest of the line,
    and other escapes change nothing that is shown."""
    lines, line, column = [], [], 0
    for piece in re.split(r"(\r|\n|\x1b\[[0-9;?]*[A-Za-z])", output):
        if piece == "\r":
            column = 0
        elif piece == "\n":
            lines.append("".join(line))
            line, column = [], 0
        elif piece in ("\x1b[K", "\x1b[0K"):
            del line[column:]
        elif not piece.startswith("\x1b"):
            line[column:column + len(piece)] = piece
            column += len(piece)
    return lines + ["".join(line)]



class LargeFileTest(HouseTest):
    """Tests of files long enough for the progress line, written once for all
    the tests of a class."""

    @classmethod
    def setUpClass(cls):
        cls.shared = tempfile.TemporaryDirectory()

    @classmethod
    def tearDownClass(cls):
        cls.shared.cleanup()

    def big_file(self, refused=False):
        """Just over 65 MiB of JSON Lines as big.jsonl, with a refused line
        first and last where asked."""
        shared = pathlib.Path(self.shared.name) / ("refused.jsonl" if refused else "big.jsonl")
        if not shared.exists():
            line = compact(house([(n, n) for n in range(1, 101)]))
            count = (65 << 20) // (len(line) + 1) + 1
            body = (line + b"\n") * count
            if refused:
                body = compact(NEWER) + b"\n" + body + compact(NEWER) + b"\n"
            shared.write_bytes(body)
        path = self.dir / "big.jsonl"
        os.link(shared, path)
        return path


class ProgressTest(LargeFileTest):
    """The progress line under a terminal (script, from bsdutils), and not
    elsewhere."""

    def under_terminal(self, *arguments):
        command = " ".join([HOUSE, *arguments]) + " 2>&1 >/dev/null"
        started = time.monotonic()
        result = subprocess.run(["script", "-qefc", command, "/dev/null"], capture_output=True,
                                cwd=self.dir, timeout=600)
        return result, time.monotonic() - started

    def on_terminal(self, shell_command):
        """The shell command run with a terminal of 200 columns, and all that
        the terminal was sent. Its standard output goes elsewhere where the
        command says so."""
        return subprocess.run(["script", "-qefc", "stty cols 200 rows 50 && " + shell_command,
                               "/dev/null"], capture_output=True, cwd=self.dir, timeout=600)

    def test_drawn_on_a_terminal_at_most_ten_times_a_second(self):
        self.big_file()
        result, seconds = self.under_terminal("check", "--jobs", "2", "big.jsonl")
        self.assertEqual(result.returncode, 0, result.stdout[-500:])
        output = result.stdout.decode()
        draws = re.findall(r"\r\x1b\[K(\d+\.\d [KMG]?i?B) of 65\.\d MiB", output)
        self.assertGreaterEqual(len(draws), 1, output[-500:])
        self.assertLessEqual(len(draws), 10 * seconds + 2)
        self.assertRegex(output, r"/s, \d+ s left")
        self.assertIn("objects, 0 refused", output)

    def test_never_with_quiet_or_in_a_pipe(self):
        path = self.big_file()
        result, _ = self.under_terminal("check", "--quiet", "big.jsonl")
        self.assertEqual(result.returncode, 0)
        self.assertNotIn(b"\x1b[K", result.stdout)
        piped = self.run_house("check", path.name)
        self.assert_ran(piped, 0)
        self.assertNotIn(b"\r", piped.stderr)
        self.assertEqual(len(piped.stderr.decode().splitlines()), 1)

    def test_none_for_a_small_file(self):
        data, place = refused_version("jsonl")
        self.write("small.jsonl", data)
        # Of a known size and of none; a refusal shows what the terminal got.
        cases = [(house_line("check", "small.jsonl"), "small.jsonl"),
                 ("cat small.jsonl | " + house_line("check", "--from", "jsonl", "-"), "-")]
        for command, name in cases:
            with self.subTest(command=command):
                result = self.on_terminal(command + " >/dev/null")
                self.assertEqual(result.returncode, 1, result.stdout)
                shown = result.stdout.replace(b"\r\n", b"\n")
                self.assertNotIn(b"\r", shown)
                self.assertNotIn(b"\x1b", shown)
                self.assertEqual(refusal_places(shown, name), [place])

    def test_from_the_start_for_a_large_file_and_erased_at_the_end(self):
        self.big_file()
        result = self.on_terminal(house_line("check", "--jobs", 4, "big.jsonl") + " >/dev/null")
        self.assertEqual(result.returncode, 0, result.stdout[-500:])
        output = result.stdout.decode()
        draws = re.findall(r"(\d+\.\d [KMGT]?i?B) of 65\.\d MiB", output)
        self.assertGreaterEqual(len(draws), 1, output[-500:])
        # Drawn before the first MiB is in, from the file's size alone.
        self.assertLess(in_bytes(draws[0]), MIB, draws)
        sizes = [line for line in screen(output) if re.search(r"\d\.\d [KMGT]?i?B", line)]
        self.assertEqual(sizes, [], output[-500:])


class CommandLineTest(HouseTest):
    """The command line in the command's own words: wrong lines told and
    pointed to the help, names matched alike, --jobs everywhere, the help and
    the version."""

    CLASSES = "CDate, CRoom, CCashOffice or CHouse"
    FORMS = "json, cbor, jsonl or cborseq"
    COMMANDS = "the commands are check, show, convert, repair and stats"

    def test_wrong_command_lines_are_told_in_the_commands_words(self):
        self.write("a.jsonl", json_lines([room(1, 2)]))
        cases = [
            ([], "house", "missing COMMAND; " + self.COMMANDS),
            (["frob"], "house", "unknown command frob; " + self.COMMANDS),
            (["frob", "a.jsonl"], "house", "unknown command frob; " + self.COMMANDS),
            (["--frob", "check", "a.jsonl"], "house", "unknown option --frob"),
            (["check", "--frob", "a.jsonl"], "house check", "unknown option --frob"),
            (["check"], "house check", "missing FILE"),
            (["stats", "-q"], "house stats", "missing FILE"),
            (["convert"], "house convert", "missing IN and OUT"),
            (["convert", "a.jsonl"], "house convert", "missing OUT"),
            (["convert", "a.jsonl", "b.cborseq", "c.cborseq"], "house convert",
             "extra argument c.cborseq"),
            (["repair", "a.jsonl", "b.jsonl"], "house repair", "extra argument b.jsonl"),
            (["check", "--as", "Foo", "a.jsonl"], "house check",
             f'--as takes {self.CLASSES}, not "Foo"'),
            (["check", "--as", "2", "a.jsonl"], "house check",
             f'--as takes {self.CLASSES}, not "2"'),
            (["check", "--as", "C\x1b[2JRoom", "a.jsonl"], "house check",
             f'--as takes {self.CLASSES}, not "C\\x1b[2JRoom"'),
            (["check", "--from", "2", "a.jsonl"], "house check",
             f'--from takes {self.FORMS}, not "2"'),
            (["show", "--from", "yaml", "a.jsonl"], "house show",
             f'--from takes {self.FORMS}, not "yaml"'),
            (["convert", "--to", "yaml", "a.jsonl", "-"], "house convert",
             f'--to takes {self.FORMS}, not "yaml"'),
            (["check", "-j", "abc", "a.jsonl"], "house check",
             '--jobs takes a number from 1 to 1024; "abc" is not a number'),
            (["stats", "--jobs", "0", "a.jsonl"], "house stats",
             '--jobs takes a number from 1 to 1024, not "0"'),
            (["convert", "--jobs=1025", "a.jsonl", "-"], "house convert",
             '--jobs takes a number from 1 to 1024, not "1025"'),
            (["check", "a.jsonl", "--as"], "house check",
             f"--as needs a value: {self.CLASSES}"),
            (["check", "a.jsonl", "-j"], "house check",
             "--jobs needs a value: a number from 1 to 1024"),
            (["show", "--json", "--debug", "a.jsonl"], "house show",
             "--debug and --json cannot be given together"),
            (["check", "--quiet=no", "a.jsonl"], "house check", "--quiet takes no value"),
        ]
        for arguments, command, problem in cases:
            with self.subTest(arguments=arguments):
                self.assert_ran(self.run_house(*arguments), 2,
                                [f"{command}: {problem}", f"See '{command} --help'."], b"")

    def test_names_of_forms_and_classes_match_without_regard_to_case(self):
        docs = [room(10, 20), house([(1, 10)])]
        self.write("mixed.data", json_lines(docs))
        for only in ("CHouse", "chouse", "CHOUSE", "cHoUsE"):
            with self.subTest(only=only):
                result = self.run_house("check", "--from", "JsonL", "--as", only, "mixed.data")
                self.assert_ran(result, 1)
                self.assertEqual(result.stderr.decode().splitlines()[-1], "1 object, 1 refused")
        for to in ("cborseq", "CBORSEQ", "CborSeq"):
            with self.subTest(to=to):
                result = self.run_house("convert", "--from", "JSONL", "--to", to, "mixed.data", "-")
                self.assert_ran(result, 0, [], cbor_sequence(docs))

    def test_every_command_that_reads_takes_jobs(self):
        self.write("good.jsonl", json_lines([room(1, 2), house([(1, 10)])]))
        cases = [(["check"], ["2 objects, 0 refused"]), (["show", "--json"], []),
                 (["convert"], []), (["repair", "--dry-run"], None), (["stats"], [])]
        for command, stderr in cases:
            for jobs in ("1", "3"):
                with self.subTest(command=command, jobs=jobs):
                    arguments = [*command, "--jobs", jobs, "good.jsonl"]
                    if command[0] == "convert":
                        arguments += ["-", "--to", "cborseq"]
                    self.assert_ran(self.run_house(*arguments), 0, stderr)

    def test_show_and_repair_read_on_the_threads_asked_for(self):
        docs = JobsTest.records(self)
        data = json_lines(docs)
        self.write("many.jsonl", data)
        outcomes = {}
        for jobs in (1, 3, 8):
            show = self.run_house("show", "--jobs", jobs, "many.jsonl")
            repair = self.run_house("repair", "--dry-run", "-j", jobs, "many.jsonl")
            self.assert_ran(show, 1)
            self.assert_ran(repair, 1)
            outcomes[jobs] = (show.stdout, show.stderr, repair.stderr)
        self.assertEqual(outcomes[3], outcomes[1])
        self.assertEqual(outcomes[8], outcomes[1])
        refused = sum(1 for n in range(1, 40001) if n % 997 == 0 or n % 1409 == 0)
        self.assertEqual(len(outcomes[1][2].decode().splitlines()), refused + 1)
        # show --jobs 2, blocked on a pipe that no one reads: no more threads
        # than the two and its own.
        process = subprocess.Popen([HOUSE, "show", "--jobs", "2", "many.jsonl"],
                                   stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, cwd=self.dir)
        try:
            process.stdout.read(1)
            time.sleep(0.5)
            threads = len(os.listdir(f"/proc/{process.pid}/task"))
        finally:
            process.kill()
            process.wait()
            process.stdout.close()
        self.assertLessEqual(threads, 3)

    def test_version_names_the_command(self):
        result = self.run_house("--version")
        self.assert_ran(result, 0, [])
        self.assertRegex(result.stdout.decode(), r"\Ahouse \d+\.\d+\.\d+\n\Z")

    def test_help_reads_as_a_persons(self):
        usages = {"": "house COMMAND [OPTIONS] FILE...", "check": "house check [OPTIONS] FILE...",
                  "show": "house show [OPTIONS] FILE...", "convert": "house convert [OPTIONS] IN OUT",
                  "repair": "house repair [OPTIONS] FILE", "stats": "house stats [OPTIONS] FILE..."}
        for command, usage in usages.items():
            with self.subTest(command=command):
                result = self.run_house(*([command] if command else []), "--help")
                self.assert_ran(result, 0, [])
                help_text = result.stdout.decode()
                self.assertTrue(help_text.startswith(f"Usage: {usage}\n"), help_text)
                # None of the parser's notation: type names, ranges, defaults.
                for notation in (r"\b(TEXT|UINT|INT|REQUIRED|ENUM)\b", r"\[\d+ - \d+\]",
                                 r"=\d", r"\{.*->", r"\bx \d"):
                    self.assertNotRegex(help_text, notation)
                self.assertIn("without regard to case", help_text)
                self.assertTrue(all(len(line) <= 80 for line in help_text.splitlines()))
                words = " ".join(help_text.split())
                if command:
                    self.assertIn(" -j, --jobs N The threads that read the records, 1 to 1024 "
                                  "(by default ", words)
                    self.assertIn(f"--from FORM The form of", words)
                    self.assertIn(f"whatever it is named: {self.FORMS} ", words)
        check = " ".join(self.run_house("check", "--help").stdout.decode().split())
        self.assertIn(f" --as CLASS Refuse objects of any other class: {self.CLASSES} ", check)


class WordsTest(HouseTest):
    """The words of the summaries, the names of files in them, a closed pipe,
    and stats of files with nothing to count."""

    def test_a_count_agrees_with_its_noun(self):
        cases = [([], "0 objects, 0 refused"), ([room(1, 2)], "1 object, 0 refused"),
                 ([room(1, 2), room(3, 4)], "2 objects, 0 refused"),
                 ([room(1, 2), NEWER], "1 object, 1 refused")]
        for docs, summary in cases:
            with self.subTest(summary=summary):
                self.write("some.jsonl", json_lines(docs))
                result = self.run_house("check", "some.jsonl")
                self.assert_ran(result, 1 if NEWER in docs else 0)
                self.assertEqual(result.stderr.decode().splitlines()[-1], summary)
        self.write("in.jsonl", json_lines([NEWER, room(1, 2)]))
        result = self.run_house("convert", "--skip-bad", "in.jsonl", "out.cborseq")
        self.assertEqual(result.stderr.decode().splitlines()[-1],
                         "1 object written to out.cborseq, 1 skipped")
        result = self.run_house("repair", "in.jsonl")
        self.assertEqual(result.stderr.decode().splitlines()[-1],
                         f"in.jsonl: 1 record kept, 1 dropped ({len(compact(NEWER)) + 1} bytes)")

    # Names as the file system holds them, and as the messages print them.
    NAMES = [(b"a\nb.jsonl", "a\\nb.jsonl"), (b"tab\tcr\r.jsonl", "tab\\tcr\\r.jsonl"),
             (b"\x1b[31mred.jsonl", "\\x1b[31mred.jsonl"),
             (b"back\\slash\n.jsonl", "back\\\\slash\\n.jsonl"),
             (b"bad\xff\xc3.jsonl", "bad\\xff\\xc3.jsonl"),
             (b"c1\xc2\x9b.jsonl", "c1\\xc2\\x9b.jsonl"),
             (b"del\x7f.jsonl", "del\\x7f.jsonl"),
             # Nothing to escape: printed as it is, backslash and all.
             (b"plain\\name.jsonl", "plain\\name.jsonl"),
             ("caf\u00e9 \u2013 \U0001f3e0.jsonl".encode(), "caf\u00e9 \u2013 \U0001f3e0.jsonl")]

    def test_file_names_are_escaped_where_they_hold_controls_or_are_not_utf8(self):
        data, place = refused_version("jsonl")
        for raw, shown in self.NAMES:
            with self.subTest(name=raw):
                path = self.dir / os.fsdecode(raw)
                path.write_bytes(data)
                missing = os.fsdecode(raw.replace(b".jsonl", b"-gone.jsonl"))
                result = self.run_house("check", path.name, missing)
                shown_missing = shown.replace(".jsonl", "-gone.jsonl")
                self.assert_ran(result, 2, [
                    f'{shown}:{place}: at "/version": version 2 is newer than this reader\'s '
                    "version 1",
                    f"{shown}: 2 objects, 1 refused",
                    f"house: {shown_missing}: No such file or directory",
                    "2 objects, 1 refused"])
                repaired = self.run_house("repair", "--dry-run", path.name)
                self.assertEqual(repaired.stderr.decode().splitlines()[-1],
                                 f"{shown}: 2 records would be kept, 1 would be dropped "
                                 f"({len(compact(NEWER)) + 1} bytes)")
                stats = self.run_house("stats", path.name, path.name)
                self.assertTrue(stats.stdout.decode().startswith(f"{shown}:\n  CRoom: 1\n"))
                path.unlink()

    def test_a_closed_pipe_ends_the_command_quietly(self):
        self.write("many.jsonl", json_lines([house([(n, n)]) for n in range(1, 20001)]))
        for command in ("show many.jsonl", "show --json many.jsonl",
                        "convert --to jsonl many.jsonl -"):
            with self.subTest(command=command):
                script = f"'{HOUSE}' {command} | head -1; echo \"status ${{PIPESTATUS[0]}}\" >&2"
                result = subprocess.run(["bash", "-c", script], capture_output=True, cwd=self.dir,
                                        timeout=300)
                self.assertEqual(result.stderr, b"status 2\n")
                self.assertEqual(len(result.stdout.splitlines()), 1)

    def test_stats_of_a_file_with_nothing_to_count_says_so(self):
        bad = {"format": "house-object", "version": 1, "class": "CRoom",
               "object": {"number": 1, "area": True}}
        cases = [([], 0, "no objects\n"), ([NEWER, bad], 1, "no objects\nrefused: 2\n"),
                 ([room(1, 2), NEWER], 1, "CRoom: 1\nrefused: 1\n")]
        for docs, status, expected in cases:
            for form, data in (("jsonl", json_lines(docs)), ("cborseq", cbor_sequence(docs))):
                with self.subTest(expected=expected, form=form):
                    self.write("some." + form, data)
                    self.assert_ran(self.run_house("stats", "some." + form), status,
                                    stdout=expected.encode())


class EveryFileTest(HouseTest):
    """A file that cannot be read does not stop the others; several files get
    a summary each, then the total."""

    def test_a_file_that_cannot_be_read_is_reported_and_the_others_read(self):
        self.write("a.json", compact(room(1, 2)))
        self.write("b.json", compact(house([(3, 4)])))
        (self.dir / "folder.jsonl").mkdir()
        self.write("notes.txt", compact(room(5, 6)))
        files = ["a.json", "missing.json", "folder.jsonl", "notes.txt", "b.json"]
        failures = ["house: missing.json: No such file or directory",
                    "house: folder.jsonl: Is a directory",
                    "house: notes.txt: the form is not known from the name; give it with --from "
                    "or --to (json, cbor, jsonl or cborseq)"]
        self.assert_ran(self.run_house("check", *files), 2,
                        ["a.json: 1 object, 0 refused", *failures, "b.json: 1 object, 0 refused",
                         "2 objects, 0 refused"], b"")
        self.assert_ran(self.run_house("show", *files), 2, failures, (
            "Room no. 1 covers an area of 2 square feet.\n"
            "The house was founded on 01.01.2000 - 00:00:00 and consists of 1 rooms: \n"
            "   Room no. 3 covers an area of 4 square feet.\n\n").encode())
        houses = ("CHouse: 1\n  rooms: least 1, most 1, total 1\n"
                  "  founded: earliest 01.01.2000 - 00:00:00, latest 01.01.2000 - 00:00:00\n")
        self.assert_ran(self.run_house("stats", *files), 2, failures, (
            "a.json:\n  CRoom: 1\nb.json:\n" + "".join("  " + line + "\n"
                                                     for line in houses.splitlines()) +
            "total:\n  CRoom: 1\n" + "".join("  " + line + "\n"
                                              for line in houses.splitlines())).encode())

    def test_several_files_each_summed_up_then_the_total(self):
        data, place = refused_version("cborseq")
        self.write("bad.cborseq", data)
        self.write("empty.jsonl", b"")
        self.write("one.cbor", cbor(a_date()))
        result = self.run_house("check", "bad.cborseq", "empty.jsonl", "one.cbor")
        self.assert_ran(result, 1, [
            f'bad.cborseq:{place}: at "/version": version 2 is newer than this reader\'s '
            "version 1",
            "bad.cborseq: 2 objects, 1 refused", "empty.jsonl: 0 objects, 0 refused",
            "one.cbor: 1 object, 0 refused", "3 objects, 1 refused"])
        result = self.run_house("stats", "bad.cborseq", "empty.jsonl", "one.cbor")
        self.assert_ran(result, 1, stdout=(
            "bad.cborseq:\n  CRoom: 1\n  CHouse: 1\n    rooms: least 1, most 1, total 1\n"
            "    founded: earliest 01.01.2000 - 00:00:00, latest 01.01.2000 - 00:00:00\n"
            "  refused: 1\n"
            "empty.jsonl:\n  no objects\n"
            "one.cbor:\n  CDate: 1\n"
            "total:\n  CDate: 1\n  CRoom: 1\n  CHouse: 1\n    rooms: least 1, most 1, total 1\n"
            "    founded: earliest 01.01.2000 - 00:00:00, latest 01.01.2000 - 00:00:00\n"
            "  refused: 1\n").encode())


class EarlyRefusalTest(HouseTest):
    """What cannot be a document at its first bytes is refused there, as the
    library's loaders refuse it, and a device that never ends is not read on."""

    def test_dev_zero_is_refused_at_once(self):
        refusals = {"json": "1:1: syntax error, expected a value, found the byte 0x00",
                    "cbor": "@0: expected a house-object document, found 0"}
        for form, refusal in refusals.items():
            for name in ("/dev/zero", "-"):
                with self.subTest(form=form, name=name):
                    with open("/dev/zero", "rb") as zeros:
                        started = time.monotonic()
                        result = subprocess.run([HOUSE, "check", "--from", form, name],
                                                stdin=zeros, capture_output=True, timeout=60)
                        seconds = time.monotonic() - started
                    self.assert_ran(result, 1, [f"{name}:{refusal}", "0 objects, 1 refused"])
                    self.assertLess(seconds, 1.0)


class ThreadsTest(HouseTest):
    """The command's threads work where a file splits into several chunks, and
    cost nothing where it does not."""

    def test_many_small_files_take_as_long_as_on_one_thread(self):
        names = []
        for n in range(3000):
            names.append(self.write(f"room{n}.json", compact(room(n, n))).name)

        def fastest(*options):
            times = []
            for _ in range(5):
                started = time.monotonic()
                result = self.run_house("check", *options, *names)
                times.append(time.monotonic() - started)
                self.assert_ran(result, 0)
                self.assertEqual(result.stderr.decode().splitlines()[-1], "3000 objects, 0 refused")
            return min(times)

        one = fastest("--jobs", "1")
        default = fastest()
        # The fastest of five runs, with 50 ms for a loaded machine.
        self.assertLess(default, 1.2 * one + 0.05, (default, one))


class Terminal:
    """A pseudo-terminal that the program writes its standard error to, as a
    window does: its width can change, and what it is given is kept."""

    def __init__(self, columns):
        self.master, self.slave = os.openpty()
        self.resize(columns)
        self.received = b""
        self.lock = threading.Lock()
        self.reader = threading.Thread(target=self.read, daemon=True)
        self.reader.start()

    def resize(self, columns):
        fcntl.ioctl(self.master, termios.TIOCSWINSZ, struct.pack("HHHH", 24, columns, 0, 0))

    def read(self):
        while True:
            try:
                data = os.read(self.master, 65536)
            except OSError:
                return
            if not data:
                return
            with self.lock:
                self.received += data

    def text(self):
        with self.lock:
            return self.received.decode(errors="replace")

    def wait_for(self, pattern, after=0, timeout=60):
        """The match of `pattern` in what came after character `after`."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            found = re.compile(pattern).search(self.text(), after)
            if found:
                return found
            time.sleep(0.01)
        raise AssertionError(f"no {pattern!r} in {self.text()[-500:]!r}")

    def close(self):
        os.close(self.slave)
        self.reader.join(timeout=10)
        os.close(self.master)


# What the progress line draws: the wipe and then the line, up to the next
# carriage return or line feed.
DRAWN = r"\r\x1b\[K([^\r\n\x1b]+)"


class TerminalTest(LargeFileTest):
    """The progress line keeps to one row of the terminal, gives way to every
    other line, stays away from a terminal that standard output writes to,
    and goes with the program when a signal ends it."""

    def under_script(self, shell_command):
        """What a 40-column terminal that `script` makes shows of the command."""
        command = f"stty cols 40 rows 24; {shell_command}"
        result = subprocess.run(["script", "-qefc", command, "/dev/null"], capture_output=True,
                                cwd=self.dir, timeout=600)
        return result.returncode, result.stdout.decode(errors="replace")

    def test_one_row_of_a_narrow_window_named_for_each_file(self):
        self.big_file()
        status, shown = self.under_script(f"{HOUSE} check big.jsonl big.jsonl 2>&1 >/dev/null")
        self.assertEqual(status, 0, shown[-500:])
        draws = [draw for draw in re.findall(DRAWN, shown) if "objects, 0 refused" not in draw]
        self.assertGreaterEqual(len(draws), 2, shown[-500:])
        for draw in draws:
            self.assertLessEqual(len(draw), 39, draw)
            self.assertTrue(draw.startswith("big.jsonl: "), draw)

    def test_wiped_before_every_other_line(self):
        self.big_file(refused=True)
        status, shown = self.under_script(f"{HOUSE} check big.jsonl 2>&1 >/dev/null")
        self.assertEqual(status, 1, shown[-500:])
        # Each refusal and the summary on a row of its own: after the line's
        # wipe, or after the row before it ended.
        lines = list(re.finditer(r"big\.jsonl:\d+:\d+: [^\r]*\r\n|\d+ objects, 2 refused\r\n",
                                 shown))
        self.assertEqual(len(lines), 3, shown[-500:])
        for line in lines:
            before = shown[:line.start()]
            self.assertTrue(before.endswith("\r\x1b[K") or before.endswith("\n"),
                            repr(shown[max(0, line.start() - 60):line.end()]))
        self.assertRegex(shown, DRAWN + r"\r\x1b\[Kbig\.jsonl:1:")

    def test_absent_from_the_terminal_that_standard_output_writes_to(self):
        self.big_file()
        # What show and convert to - write as they read would land on the line
        # (a single document's OUT keeps the output small).
        command = f"{HOUSE} convert --to json big.jsonl -"
        status, shown = self.under_script(f"{command} 2>&1")
        self.assertEqual(status, 2, shown[-500:])
        self.assertNotIn("\x1b[K", shown)
        status, shown = self.under_script(f"{command} 2>&1 >/dev/null")
        self.assertIn("\x1b[K", shown)
        # What check and stats write comes once a file is read, the line wiped.
        for command in ("check big.jsonl", "stats big.jsonl"):
            with self.subTest(command=command):
                status, shown = self.under_script(f"{HOUSE} {command} 2>&1")
                self.assertEqual(status, 0, shown[-500:])
                self.assertIn("\x1b[K", shown)
                self.assertEqual([line for line in screen(shown) if " of 65." in line], [])

    def test_saving_the_output_is_shown_until_it_is_done(self):
        self.big_file()
        status, shown = self.under_script(
            f"{HOUSE} convert big.jsonl out.cborseq 2>&1 >/dev/null")
        self.assertEqual(status, 0, shown[-500:])
        draws = re.findall(DRAWN, shown)
        self.assertEqual(draws[-1], "syncing out.cborseq...", shown[-500:])
        self.assertRegex(draws[-2], r"^\d+\.\d [KMG]?i?B of 65\.\d MiB")
        self.assertTrue(shown.endswith("\r\x1b[K"), shown[-200:])
        self.assertEqual(screen(shown), [""])

    def reading_from_a_pipe(self, terminal):
        """The program reading 65 MiB of JSON Lines from a pipe that stays open,
        past where it draws the line."""
        process = subprocess.Popen([HOUSE, "check", "--from", "jsonl", "-"], cwd=self.dir,
                                   stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                   stderr=terminal.slave)
        line = compact(house([(n, n) for n in range(1, 101)])) + b"\n"
        process.stdin.write(line * ((65 << 20) // len(line) + 1))
        process.stdin.flush()
        return process, line

    def test_a_resized_window_is_honoured_at_the_next_draw(self):
        terminal = Terminal(60)
        self.addCleanup(terminal.close)
        process, line = self.reading_from_a_pipe(terminal)
        wide = terminal.wait_for(DRAWN)
        self.assertGreater(len(wide.group(1)), 11, wide.group(1))
        terminal.resize(12)
        # Whatever was drawn before the resize has come by then.
        time.sleep(0.2)
        resized = len(terminal.text())
        process.stdin.write(line * ((1 << 20) // len(line) + 1))
        process.stdin.flush()
        narrow = terminal.wait_for(DRAWN, resized)
        process.stdin.close()
        self.assertEqual(process.wait(timeout=60), 0)
        self.assertLessEqual(len(narrow.group(1)), 11, narrow.group(1))

    def test_a_signal_wipes_the_line_and_ends_the_program_as_it_would(self):
        for number in (signal.SIGINT, signal.SIGTERM):
            with self.subTest(signal=number.name):
                terminal = Terminal(80)
                self.addCleanup(terminal.close)
                process, _ = self.reading_from_a_pipe(terminal)
                terminal.wait_for(DRAWN)
                process.send_signal(number)
                self.assertEqual(process.wait(timeout=60), -number)
                process.stdin.close()
                # The last line drawn, and then the wipe alone.
                terminal.wait_for(DRAWN + r"\r\x1b\[K\Z", timeout=10)


class StreamingTest(HouseTest):
    """convert writes each record as soon as it is read, through the library's
    save or to standard output, in memory that does not grow with the file."""

    HOUSE = house([(n, n) for n in range(1, 21)], date(2, 3, 1999))

    def houses(self, name, megabytes):
        """A CBOR sequence of about `megabytes` MiB, and the number of houses."""
        record = cbor(self.HOUSE)
        count = (megabytes << 20) // len(record) + 1
        self.write(name, record * count)
        return count

    # Runs a program with its output thrown away, and prints its exit status
    # and peak resident memory in KiB. A process's peak counts that of the
    # process it was forked from, so the program is started from this small
    # interpreter rather than from the test, which holds the test's files.
    MEASURE = ("import os, sys\n"
               "null = [(os.POSIX_SPAWN_OPEN, fd, os.devnull, os.O_WRONLY, 0) for fd in (1, 2)]\n"
               "pid = os.posix_spawn(sys.argv[1], sys.argv[1:], os.environ, file_actions=null)\n"
               "_, status, usage = os.wait4(pid, 0)\n"
               "print(os.waitstatus_to_exitcode(status), usage.ru_maxrss)\n")

    def peak_kib(self, *arguments):
        """The program's peak resident memory, in KiB, and its exit status."""
        result = subprocess.run([sys.executable, "-S", "-c", self.MEASURE, HOUSE,
                                 *map(str, arguments)], cwd=self.dir, capture_output=True,
                                check=True, timeout=300)
        status, peak = map(int, result.stdout.split())
        return peak, status

    def test_memory_does_not_grow_with_the_file(self):
        self.houses("small.cborseq", 4)
        count = self.houses("large.cborseq", 40)
        for target in ("out.jsonl", "-"):
            for jobs in (1, 8):
                with self.subTest(target=target, jobs=jobs):
                    peaks = {}
                    for name in ("small.cborseq", "large.cborseq"):
                        peak, status = self.peak_kib("convert", "--jobs", jobs, "--to", "jsonl",
                                                     name, target)
                        self.assertEqual(status, 0)
                        peaks[name] = peak
                    # 36 MiB more read and 50 more written take at most 8 more.
                    self.assertLess(peaks["large.cborseq"] - peaks["small.cborseq"], 8 << 10,
                                    peaks)
        self.assertEqual((self.dir / "out.jsonl").read_bytes(), json_lines([self.HOUSE]) * count)

    def test_a_refused_record_ends_standard_output_before_it(self):
        docs = [room(n, n) for n in range(1, 60001)]
        docs[41234] = NEWER
        data = json_lines(docs)
        self.write("in.jsonl", data)
        for jobs in (1, 8):
            with self.subTest(jobs=jobs):
                result = self.run_house("convert", "--to", "cborseq", "in.jsonl", "-", jobs=jobs)
                self.assert_ran(result, 1, stdout=cbor_sequence(docs[:41234]))
                self.assertEqual(result.stderr.decode().splitlines()[-1],
                                 "nothing written to - after the refused record")



class DevicesTest(HouseTest):
    """convert into what is not a regular file: a character device or a FIFO is
    written into, a block device or a socket refused, and nothing replaced."""

    DOCS = [room(10, 20), house([(1, 10), (2, 20)])]

    def assert_left_alone(self, path, kind, device=None):
        status = os.lstat(path)
        self.assertTrue(kind(status.st_mode), oct(status.st_mode))
        if device is not None:
            self.assertEqual(status.st_rdev, device)
        self.assertEqual(sorted(p.name for p in self.dir.iterdir()), ["in.jsonl", path.name])

    def test_a_character_device_is_written_into(self):
        if os.geteuid() != 0:
            self.skipTest("making a device takes root")
        self.write("in.jsonl", json_lines(self.DOCS))
        null = os.stat("/dev/null").st_rdev
        path = self.dir / "null"
        os.mknod(path, stat.S_IFCHR | 0o666, null)
        self.assert_ran(self.run_house("convert", "--to", "cborseq", "in.jsonl", path.name), 0,
                        [], b"")
        self.assert_left_alone(path, stat.S_ISCHR, null)

    def test_a_fifo_is_written_into_for_its_reader(self):
        self.write("in.jsonl", json_lines(self.DOCS))
        path = self.dir / "pipe"
        os.mkfifo(path)
        reader = subprocess.Popen(["cat", str(path)], stdout=subprocess.PIPE)
        # A reader left waiting for a FIFO that is gone ends with the test.
        self.addCleanup(reader.kill)
        result = self.run_house("convert", "--to", "cborseq", "in.jsonl", path.name)
        received, _ = reader.communicate(timeout=30)
        self.assert_ran(result, 0, [], b"")
        self.assertEqual(received, cbor_sequence(self.DOCS))
        self.assert_left_alone(path, stat.S_ISFIFO)

    def test_a_block_device_and_a_socket_are_refused(self):
        self.write("in.jsonl", json_lines(self.DOCS))
        places = []
        if os.geteuid() == 0:
            # A device number no driver has, so that nothing is ever written.
            block = self.dir / "disk"
            os.mknod(block, stat.S_IFBLK | 0o666, os.makedev(240, 77))
            places.append((block, stat.S_ISBLK))
        sock = self.dir / "sock"
        server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.addCleanup(server.close)
        server.bind(str(sock))
        places.append((sock, stat.S_ISSOCK))
        for path, kind in places:
            with self.subTest(path=path.name):
                result = self.run_house("convert", "--to", "cborseq", "in.jsonl", path.name)
                self.assert_ran(result, 2, stdout=b"")
                self.assertIn(path.name, result.stderr.decode())
                status = os.lstat(path)
                self.assertTrue(kind(status.st_mode), oct(status.st_mode))
        self.assertEqual(sorted(p.name for p in self.dir.iterdir()),
                         sorted(["in.jsonl"] + [path.name for path, _ in places]))


if __name__ == "__main__":
    HOUSE = os.path.abspath(sys.argv.pop(1))
    unittest.main()
