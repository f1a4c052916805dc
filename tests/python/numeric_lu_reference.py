"""LU elimination spelled step by step in plain Python floats: the arithmetic order the
toolkit's LU keeps to the bit (first largest pivot, reciprocal multipliers, one rounded
product-then-subtract per element and step)."""

from __future__ import annotations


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
