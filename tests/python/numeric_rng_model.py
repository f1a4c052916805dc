"""A plain-Python model of the numeric toolkit's seeded generator.

Written from the generator's definition (ChaCha20 keystream keyed by the PCG32
expansion of a 64-bit seed, and the recipes that turn words into values), and
independent of the C++ code, so that the module's sampling functions can be
checked draw for draw. It is slow and meant for small samples only.
"""

from __future__ import annotations

import math
import struct
from decimal import Decimal, getcontext

import numpy as np

M32 = (1 << 32) - 1
M64 = (1 << 64) - 1


def _bits_to_float(bits: int) -> float:
    return struct.unpack("<d", struct.pack("<Q", bits))[0]


def _float_to_bits(value: float) -> int:
    return struct.unpack("<Q", struct.pack("<d", value))[0]


def expand_seed(seed: int) -> list[int]:
    """PCG32: eight output words, the state advanced before each output."""
    state = seed & M64
    words = []
    for _ in range(8):
        state = (state * 6364136223846793005 + 11634580027462260723) & M64
        x = (((state >> 18) ^ state) >> 27) & M32
        rot = state >> 59
        words.append(((x >> rot) | (x << ((32 - rot) % 32))) & M32)
    return words


def _rotl(v: int, c: int) -> int:
    return ((v << c) | (v >> (32 - c))) & M32


def chacha20_block(state: list[int]) -> list[int]:
    x = list(state)

    def qr(a, b, c, d):
        x[a] = (x[a] + x[b]) & M32
        x[d] = _rotl(x[d] ^ x[a], 16)
        x[c] = (x[c] + x[d]) & M32
        x[b] = _rotl(x[b] ^ x[c], 12)
        x[a] = (x[a] + x[b]) & M32
        x[d] = _rotl(x[d] ^ x[a], 8)
        x[c] = (x[c] + x[d]) & M32
        x[b] = _rotl(x[b] ^ x[c], 7)

    for _ in range(10):
        qr(0, 4, 8, 12)
        qr(1, 5, 9, 13)
        qr(2, 6, 10, 14)
        qr(3, 7, 11, 15)
        qr(0, 5, 10, 15)
        qr(1, 6, 11, 12)
        qr(2, 7, 8, 13)
        qr(3, 4, 9, 14)
    return [(a + b) & M32 for a, b in zip(x, state)]


def _ziggurat_tables() -> tuple[list[float], list[float]]:
    getcontext().prec = 60

    def cexp(v: float) -> float:  # correctly rounded
        return float(Decimal(v).exp())

    def cln(v: float) -> float:
        return float(Decimal(v).ln())

    r, v = 3.654152885361009, 0.00492867323399
    xs = [0.0] * 257
    xs[0] = v / cexp(-(r * r) / 2.0)
    xs[1] = r
    for k in range(1, 255):
        xs[k + 1] = math.sqrt(-2.0 * cln(cexp(-(xs[k] * xs[k]) / 2.0) + v / xs[k]))
    fs = [cexp(-(x * x) / 2.0) for x in xs]
    fs[0] = 0.000477467764586655
    fs[3] = 0.004037972593371872
    fs[256] = 1.0
    return xs, fs


ZIG_X, ZIG_F = _ziggurat_tables()
ZIG_R = 3.654152885361009


class Generator:
    def __init__(self, seed: int):
        self.state = [0x61707865, 0x3320646E, 0x79622D32, 0x6B206574] + expand_seed(seed) + [0, 0, 0, 0]
        self.words: list[int] = []
        self.index = 0
        self.consumed = 0

    def word32(self) -> int:
        if self.index >= len(self.words):
            self.words = []
            for _ in range(4):
                self.words += chacha20_block(self.state)
                counter = ((self.state[13] << 32) | self.state[12]) + 1
                self.state[12], self.state[13] = counter & M32, (counter >> 32) & M32
            self.index = 0
        w = self.words[self.index]
        self.index += 1
        self.consumed += 1
        return w

    def word64(self) -> int:
        lo = self.word32()
        hi = self.word32()
        return (hi << 32) | lo

    def unit(self) -> float:
        return (self.word64() >> 11) * 2.0**-53

    def open_unit(self) -> float:
        v = _bits_to_float(0x3FF0000000000000 | (self.word64() >> 12))
        return v - _bits_to_float(0x3FEFFFFFFFFFFFFF)

    def below(self, n: int) -> int:
        zone = ((n << (64 - n.bit_length())) & M64) - 1
        while True:
            p = self.word64() * n
            if p & M64 <= zone:
                return p >> 64

    def inclusive32(self, lo: int, hi: int) -> int:
        span = (hi - lo + 1) & M32
        if span == 0:
            return self.word32()
        zone = ((span << (32 - span.bit_length())) & M32) - 1
        while True:
            p = self.word32() * span
            if p & M32 <= zone:
                return lo + (p >> 32)

    def normal(self) -> float:
        while True:
            bits = self.word64()
            i = bits & 0xFF
            u = _bits_to_float(0x4000000000000000 | (bits >> 12)) - 3.0
            x = u * ZIG_X[i]
            if abs(x) < ZIG_X[i + 1]:
                return x
            if i == 0:
                while True:
                    a = math.log(self.open_unit()) / ZIG_R
                    c = math.log(self.open_unit())
                    if not (-2.0 * c < a * a):
                        break
                return a - ZIG_R if u < 0.0 else ZIG_R - a
            if ZIG_F[i + 1] + (ZIG_F[i] - ZIG_F[i + 1]) * self.unit() < math.exp(x * x * -0.5):
                return x


class FloatRange:
    def __init__(self, low: float, high: float):
        self.low = low
        self.scale = high - low
        assert math.isfinite(self.scale)
        m = _bits_to_float(0x3FEFFFFFFFFFFFFE)
        # Stepping the scale down one float at a time while low + scale * m >= high;
        # the test is monotone in the scale, so bisect over the bit patterns.
        top = _float_to_bits(self.scale)
        if self.low + self.scale * m >= high:
            below = 0
            while top - below > 1:
                mid = (top + below) // 2
                if self.low + _bits_to_float(mid) * m >= high:
                    top = mid
                else:
                    below = mid
            self.scale = _bits_to_float(below)

    def draw(self, g: Generator) -> float:
        v = _bits_to_float(0x3FF0000000000000 | (g.word64() >> 12)) - 1.0
        return v * self.scale + self.low


def sample_method(length: int, amount: int) -> str:
    f32 = np.float32
    j = 0 if length < 500_000 else 1
    a = f32(amount)
    if amount < 163:
        c0 = (f32(1.6), f32(8.0) / f32(45.0))
        c1 = (f32(10.0), f32(70.0) / f32(9.0))
        if amount > 11 and f32(length) < (c1[j] + c0[j] * a) * a:
            return "inplace"
        return "floyd"
    d = (f32(270.0), f32(330.0) / f32(9.0))
    return "inplace" if f32(length) < d[j] * a else "rejection"


def sample_indices(g: Generator, length: int, amount: int) -> list[int]:
    method = sample_method(length, amount)
    if method == "floyd":
        shuffled = amount < 50
        out: list[int] = []
        for t in range(length - amount, length):
            x = g.inclusive32(0, t)
            if x in out:
                if shuffled:
                    out.insert(out.index(x), t)
                else:
                    out.append(t)
            else:
                out.append(x)
        if not shuffled:
            for i in range(amount - 1, 0, -1):
                k = g.inclusive32(0, i)
                out[i], out[k] = out[k], out[i]
        return out
    if method == "inplace":
        out = list(range(length))
        for i in range(amount):
            k = g.inclusive32(i, length - 1)
            out[i], out[k] = out[k], out[i]
        return out[:amount]
    zone = M32 - ((2**32 - length) % length)

    def draw() -> int:
        while True:
            p = g.word32() * length
            if p & M32 <= zone:
                return p >> 32

    seen: set[int] = set()
    out = []
    for _ in range(amount):
        c = draw()
        while c in seen:
            c = draw()
        seen.add(c)
        out.append(c)
    return out


# ---- the sampling functions ----------------------------------------------------


def normal(loc: float, scale: float, size: int, seed: int) -> list[float]:
    g = Generator(seed)
    return [loc + scale * g.normal() for _ in range(size)]


def uniform(low: float, high: float, size: int, seed: int) -> list[float]:
    g = Generator(seed)
    r = FloatRange(low, high)
    return [r.draw(g) for _ in range(size)]


def integers(low: int, high: int, size: int, seed: int) -> list[int]:
    g = Generator(seed)
    n = (high - low) & M64
    out = []
    for _ in range(size):
        v = (low + g.below(n)) & M64
        out.append(v - (1 << 64) if v >= 1 << 63 else v)
    return out


def choice_indices(population, size, replace=True, weights=None, seed=0) -> list[int]:
    g = Generator(seed)
    if weights is None:
        if replace:
            return [g.below(population) for _ in range(size)]
        return sample_indices(g, population, size)
    top = max(weights)
    if replace:
        table = []
        total = weights[0] / top
        for w in weights[1:]:
            table.append(total)
            total = total + w / top
        r = FloatRange(0.0, total)
        out = []
        for _ in range(size):
            x = (_bits_to_float(0x3FF0000000000000 | (g.word64() >> 12)) - 1.0) * r.scale
            out.append(sum(1 for t in table if t <= x))
        return out
    positive = [i for i, w in enumerate(weights) if w > 0]
    heap = KeyHeap()
    for q, i in enumerate(positive):
        e = g.unit()
        heap.push(e ** (1.0 / (weights[i] / top)), q)
    return [positive[heap.pop()] for _ in range(size)]


class KeyHeap:
    """Array binary max-heap of (key, position) ordered by key; equal keys (tiny
    weights make keys underflow to 0) are settled by the sifting procedure."""

    def __init__(self):
        self.items: list[tuple[float, int]] = []

    def _sift_up(self, hole: int) -> None:
        item = self.items[hole]
        while hole > 0:
            parent = (hole - 1) // 2
            if not item[0] > self.items[parent][0]:
                break
            self.items[hole] = self.items[parent]
            hole = parent
        self.items[hole] = item

    def push(self, key: float, pos: int) -> None:
        self.items.append((key, pos))
        self._sift_up(len(self.items) - 1)

    def pop(self) -> int:
        last = self.items.pop()
        if not self.items:
            return last[1]
        top, self.items[0] = self.items[0], last
        end = len(self.items)
        hole, child = 0, 1
        while child <= end - 2:
            if self.items[child][0] <= self.items[child + 1][0]:
                child += 1
            self.items[hole] = self.items[child]
            hole, child = child, 2 * child + 1
        if child == end - 1:
            self.items[hole] = self.items[child]
            hole = child
        self.items[hole] = last
        self._sift_up(hole)
        return top[1]


def permutation_indices(population: int, seed: int = 0) -> list[int]:
    return sample_indices(Generator(seed), population, population)
