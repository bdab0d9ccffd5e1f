#!/usr/bin/env python3
"""Writes the seed corpus of the protocol fuzzer into fuzz/corpus/.

The target reads its input through FuzzedDataProvider, which gives no byte a
fixed meaning, so the seeds are pseudo-random bytes of several lengths, the
same on every run: seed-NN is random.Random(NN).randbytes(length).
"""
import pathlib
import random

LENGTHS = [8, 16, 32, 64, 128, 256, 512, 768, 1024, 2048]

corpus = pathlib.Path(__file__).resolve().parent / "corpus"
corpus.mkdir(exist_ok=True)
for number, length in enumerate(LENGTHS * 2):
    (corpus / f"seed-{number:02}").write_bytes(random.Random(number).randbytes(length))
