#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into fuzz/corpus/<target>/.

The targets read their input through FuzzInput.h, which gives no byte a fixed
meaning, so the seeds are pseudo-random bytes of several lengths, the same on
every run: corpus/<target>/seed-NN is random.Random(base + NN).randbytes(length),
with a base of its own for each target.
"""
import pathlib
import random

LENGTHS = [8, 16, 32, 64, 128, 256, 512, 768, 1024, 2048]
TARGETS = {"protocol": 0, "reader": 1000, "cbor": 2000}

for target, base in TARGETS.items():
    corpus = pathlib.Path(__file__).resolve().parent / "corpus" / target
    corpus.mkdir(parents=True, exist_ok=True)
    for number, length in enumerate(LENGTHS * 2):
        seed = random.Random(base + number).randbytes(length)
        (corpus / f"seed-{number:02}").write_bytes(seed)
