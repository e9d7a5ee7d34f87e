#!/usr/bin/env python3
"""Writes SIZE bytes of Windows-1251 prose, the same for every run: lines of about 60 characters
(Russian words with punctuation, now and then a capital, a digit or ё), each ended by CR LF.

    bench/print_prose.py SIZE OUT
"""
import random
import sys

random.seed(1251)
LETTERS = bytes(range(0xE0, 0x100)) + b'\xb8'
WORDS = [bytes(random.choice(LETTERS) for _ in range(random.randint(1, 11))) for _ in range(2000)]


def word():
    w = random.choice(WORDS)
    roll = random.random()
    if roll < 0.08:
        w = bytes([w[0] - 0x20 if w[0] != 0xB8 else 0xA8]) + w[1:]
    elif roll < 0.10:
        w = str(random.randint(1, 1999)).encode()
    if random.random() < 0.12:
        w += random.choice([b',', b'.', b';', b':', b'!', b'?'])
    return w


def line():
    words = []
    width = random.randint(42, 68)
    length = -1
    while length < width:
        words.append(word())
        length += len(words[-1]) + 1
    return b' '.join(words) + b'\r\n'


def main():
    size = int(sys.argv[1])
    # A pool of lines, drawn from in a fixed order, keeps 64 MiB quick to write.
    pool = [line() for _ in range(20000)]
    written = 0
    with open(sys.argv[2], 'wb') as out:
        while written < size:
            chunk = b''.join(random.choice(pool) for _ in range(4096))
            chunk = chunk[:size - written]
            out.write(chunk)
            written += len(chunk)


main()
