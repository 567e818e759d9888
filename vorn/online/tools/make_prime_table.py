#!/usr/bin/env python3
"""Writes PrimeTable.cpp: an odd 256-bit base and 8192 sorted even offsets, each giving a prime when added to it."""
import random
import sys

COUNT = 8192
SMALL = [p for p in range(3, 2000) if all(p % q for q in range(2, int(p ** 0.5) + 1))]


def probably_prime(n):
    d, s = n - 1, 0
    while d % 2 == 0:
        d, s = d // 2, s + 1
    for a in (2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37):
        x = pow(a, d, n)
        if x in (1, n - 1):
            continue
        for _ in range(s - 1):
            x = x * x % n
            if x == n - 1:
                break
        else:
            return False
    return True


def main(path):
    rng = random.Random(0x56524E)
    while True:
        base = rng.getrandbits(256) | (3 << 254) | 1
        if probably_prime(base):
            break
    offsets, offset = [], 0
    residues = [base % p for p in SMALL]
    while len(offsets) < COUNT:
        if all((r + offset) % p for r, p in zip(residues, SMALL)) and probably_prime(base + offset):
            offsets.append(offset)
        offset += 2
    words = [(base >> (32 * k)) & 0xFFFFFFFF for k in range(8)]
    with open(path, "w") as out:
        out.write("// Made by tools/make_prime_table.py; every kPrimeBase + kPrimeOffsets[k] is prime.\n\n")
        out.write('#include "vorn/online/PrimeTable.h"\n\n')
        out.write("const std::array<uint32_t, 8> kPrimeBase = {\n    ")
        out.write(", ".join("0x%08X" % w for w in words))
        out.write("};\n\nconst std::array<uint32_t, kPrimeOffsetCount> kPrimeOffsets = {\n")
        for k in range(0, COUNT, 10):
            out.write("    " + ", ".join(str(o) for o in offsets[k:k + 10]) + ",\n")
        out.write("};\n")


if __name__ == "__main__":
    main(sys.argv[1])
