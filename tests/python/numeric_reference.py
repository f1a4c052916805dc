"""Kernels spelled step by step in plain Python floats, in the arithmetic order the toolkit
keeps to the bit: the blocked dot product and LU elimination (first largest pivot,
reciprocal multipliers, one rounded product-then-subtract per element and step)."""

from __future__ import annotations

import struct


def blocked_dot(x, y) -> float:
    """Eight partial sums of products, combined pairwise, then the remainder in order."""
    s = [0.0] * 8
    blocks = len(x) // 8
    for b in range(blocks):
        for r in range(8):
            s[r] = s[r] + x[8 * b + r] * y[8 * b + r]
    total = 0.0
    total = total + (s[0] + s[4])
    total = total + (s[1] + s[5])
    total = total + (s[2] + s[6])
    total = total + (s[3] + s[7])
    for i in range(8 * blocks, len(x)):
        total = total + x[i] * y[i]
    return total


def lu_reference(a):
    """The packed factors and the row swaps made, as (step, row) pairs in order."""
    n = len(a)
    m = [list(map(float, row)) for row in a]
    swaps = []
    for k in range(n):
        r, big = k, abs(m[k][k])
        for i in range(k + 1, n):
            if abs(m[i][k]) > big:
                r, big = i, abs(m[i][k])
        if big == 0:
            continue
        if r != k:
            m[k], m[r] = m[r], m[k]
            swaps.append((k, r))
        recip = 1.0 / m[k][k]
        for i in range(k + 1, n):
            m[i][k] = m[i][k] * recip
        pivot_row = m[k]
        for i in range(k + 1, n):
            row, mult = m[i], m[i][k]
            for c in range(k + 1, n):
                row[c] = row[c] - pivot_row[c] * mult
    return m, swaps


def bits(x: float) -> int:
    """The 64 bits of a float as an unsigned integer."""
    return struct.unpack(">Q", struct.pack(">d", x))[0]


def from_bits(b: int) -> float:
    return struct.unpack(">d", struct.pack(">Q", b))[0]
