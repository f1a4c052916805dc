#!/usr/bin/env python3
"""Hostile inputs: hash flooding with colliding texts, and peak memory per frame byte.

Hash flooding. The texts are built so that libstdc++'s 64-bit `std::hash<std::string_view>`
(`_Hash_bytes` with seed 0xc70f6907) gives all of them one value, and stay equal under any seed
that is XORed into that value afterwards. Each row runs the same work once with the colliding
texts and once with as many random texts of the same length, and prints the best of a few runs
of each and their ratio (colliding / plain). Target: a ratio of at most 3.

    1  _canonical_sql_source_json(map of the texts -> 0, raw_json=False)
    2  _canonical_request_body: SourceIngest, one record whose payload holds the texts as keys
    3  _canonical_request_body: SourceIngest reconcile whose authoritative_live_ids are the texts
    4  orvane.engine: add_node of each text as a node id, then get_node_properties of each

Every call of rows 1-3 must be accepted: a refusal would not do the work that is measured.

Peak memory. Each frame is canonicalised by `_canonical_request_body` in a fresh process; the
growth is the peak resident size during the call (VmHWM after the call, the peak reset just
before it through /proc/self/clear_refs) less the resident size before it. Targets: growth at
most 256 x frame bytes + 1 MiB for every frame, and at most 32 x frame bytes + 1 MiB for refused
values, byte lists and number lists.

How the colliding texts are made. `_Hash_bytes` starts from h0 = seed ^ (length * M) and folds
each 8-byte little-endian block b into its state as h = (h ^ mix(b)) * M mod 2^64, with
mix(x) = shift_mix(x * M) * M and shift_mix(v) = v ^ (v >> 47); the last full block's state goes
through shift_mix, * M and shift_mix again. Every step can be undone: M is odd, and shift_mix is
its own inverse for a shift of 47 >= 32. With the seed fixed, the state before the last block is
known, and the last block that leads from it to any chosen state T is
c = mix^-1((T * M^-1) ^ h). A text here is 56 bytes, seven blocks (the canonical JSON of 16,384
keys must stay within the 1 MiB source-JSON bound, so keys cannot be longer than 58 bytes):

    [shared prefix: 32 letters][a1][a2][c]

a1 and a2 are letters and digits (a1 drawn per round, a2 from a fixed set of 2^20 random
blocks), and c is solved for T and kept when all its bytes are printable ASCII other than space,
quote and backslash (about one try in 3,600). All texts then leave the last block in state T and
share one hash, whatever seed is XORed into it afterwards. (Swapping pairs of blocks whose mix()
values differ only in bit 63 would collide under any starting state, but no such pair is
printable: the two blocks always differ by 2^63 +- 2^16 * M^-1, and the fifth byte of that
difference, 0x9b or 0x64, moves every printable byte out of the printable range.) A pure-Python
`_Hash_bytes` checks every text before timing, and is itself checked against the C++ library's
when that can be loaded.
"""

from __future__ import annotations

import argparse
import ctypes
import gc
import json
import os
import random
import string
import struct
import subprocess
import sys
import time
from collections.abc import Callable

import msgpack
import numpy as np

from bench_support import array_header, map_header, quiet_stderr, text

MIB = 1 << 20

# --- libstdc++'s _Hash_bytes -------------------------------------------------------------------

MASK = (1 << 64) - 1
MUL = 0xC6A4A7935BD1E995
MUL_INV = pow(MUL, -1, 1 << 64)
SEED = 0xC70F6907
BLOCK = 8
TEXT_BLOCKS = 7
TEXT_BYTES = BLOCK * TEXT_BLOCKS
PREFIX_BYTES = TEXT_BYTES - 3 * BLOCK
ALPHABET = (string.ascii_letters + string.digits).encode()
# The solved block: printable ASCII without space, quote and backslash (nothing a JSON writer
# escapes). Letters and digits alone would cost 24 times as many trials per text.
SOLVED_ALPHABET = bytes(c for c in range(0x21, 0x7F) if c not in b'"\\')


def shift_mix(v: int) -> int:
    return v ^ (v >> 47)


def mix(x: int) -> int:
    return (shift_mix((x * MUL) & MASK) * MUL) & MASK


def unmix(y: int) -> int:
    """The inverse of mix(): shift_mix is its own inverse for a shift of 47 >= 32."""
    return (shift_mix((y * MUL_INV) & MASK) * MUL_INV) & MASK


def start_state(length: int) -> int:
    return SEED ^ ((length * MUL) & MASK)


def hash_bytes(data: bytes) -> int:
    """libstdc++'s 64-bit _Hash_bytes(data, len(data), 0xc70f6907): std::hash of a string."""
    n = len(data)
    h = start_state(n)
    aligned = n & ~7
    for i in range(0, aligned, BLOCK):
        h = ((h ^ mix(int.from_bytes(data[i:i + BLOCK], "little"))) * MUL) & MASK
    if n & 7:
        h = ((h ^ int.from_bytes(data[aligned:], "little")) * MUL) & MASK
    h = (shift_mix(h) * MUL) & MASK
    return shift_mix(h)


def library_hash() -> Callable[[bytes], int] | None:
    """The C++ library's own _Hash_bytes, where it can be loaded."""
    try:
        fn = ctypes.CDLL("libstdc++.so.6")._ZSt11_Hash_bytesPKvmm
    except (OSError, AttributeError):
        return None
    fn.restype = ctypes.c_size_t
    fn.argtypes = [ctypes.c_char_p, ctypes.c_size_t, ctypes.c_size_t]
    return lambda data: fn(data, len(data), SEED)


# --- the colliding texts -------------------------------------------------------------------------

NP_MUL = np.uint64(MUL)
NP_MUL_INV = np.uint64(MUL_INV)
NP_47 = np.uint64(47)
NP_56 = np.uint64(56)
NP_ALPHABET = np.frombuffer(ALPHABET, dtype=np.uint8)
IN_SOLVED = np.zeros(256, dtype=bool)
IN_SOLVED[np.frombuffer(SOLVED_ALPHABET, dtype=np.uint8)] = True
BATCH = 1 << 20


def np_mix(x: np.ndarray) -> np.ndarray:
    x = x * NP_MUL
    x ^= x >> NP_47
    return x * NP_MUL


def np_unmix(y: np.ndarray) -> np.ndarray:
    y = y * NP_MUL_INV
    y ^= y >> NP_47
    return y * NP_MUL_INV


def random_blocks(rng: np.random.Generator, count: int) -> np.ndarray:
    """`count` distinct random blocks of letters and digits, as little-endian integers."""
    letters = NP_ALPHABET[rng.integers(0, len(ALPHABET), size=(count, BLOCK))]
    return np.unique(np.ascontiguousarray(letters).view("<u8").ravel())


def block_bytes(block: int) -> bytes:
    return block.to_bytes(BLOCK, "little")


def fold(h: int, data: bytes) -> int:
    for i in range(0, len(data), BLOCK):
        h = ((h ^ mix(int.from_bytes(data[i:i + BLOCK], "little"))) * MUL) & MASK
    return h


def colliding_texts(count: int, seed: int) -> list[str]:
    """`count` distinct texts of TEXT_BYTES bytes sharing one std::hash value: a shared prefix of
    letters, two blocks of letters and digits (`a1` per round, `a2` from a fixed random set) and
    the block `c` that brings the state to the shared value T, kept when it is printable."""
    rng = np.random.default_rng(seed)
    letters = string.ascii_letters.encode()
    prefix = bytes(letters[i] for i in rng.integers(0, len(letters), size=PREFIX_BYTES))
    target = int(rng.integers(0, 1 << 63, dtype=np.uint64))
    goal = np.uint64((target * MUL_INV) & MASK)  # the state before the last multiplication
    after_prefix = fold(start_state(TEXT_BYTES), prefix)
    seconds = random_blocks(rng, BATCH)
    mixed_seconds = np_mix(seconds)
    out: list[str] = []
    used: set[int] = set()
    while len(out) < count:
        first = int(random_blocks(rng, 1)[0])
        if first in used:
            continue
        used.add(first)
        h = np.uint64(fold(after_prefix, block_bytes(first)))
        last = np_unmix((((h ^ mixed_seconds) * NP_MUL) ^ goal))
        maybe = np.flatnonzero(IN_SOLVED[(last >> NP_56).astype(np.uint8)])
        fits = IN_SOLVED[last[maybe].astype("<u8").view(np.uint8).reshape(-1, BLOCK)].all(axis=1)
        head = prefix + block_bytes(first)
        for k in maybe[fits]:
            out.append((head + block_bytes(int(seconds[k])) + block_bytes(int(last[k]))).decode())
    return out[:count]


def plain_texts(count: int, length: int, seed: int) -> list[str]:
    """`count` distinct random texts of `length` letters."""
    rng = random.Random(seed)
    out: set[str] = set()
    while len(out) < count:
        out.add("".join(rng.choices(string.ascii_letters, k=length)))
    return sorted(out)


def check_texts(colliding: list[str], plain: list[str]) -> str:
    """Stops unless the colliding texts are distinct, of one length, with one hash; returns a
    note on the cross-check against the C++ library."""
    raw = [t.encode() for t in colliding]
    assert len(set(raw)) == len(raw), "colliding texts repeat"
    assert {len(t) for t in raw} == {TEXT_BYTES}
    assert len(set(plain)) == len(plain) == len(raw) and {len(t) for t in plain} == {TEXT_BYTES}
    hashes = {hash_bytes(t) for t in raw}
    assert len(hashes) == 1, f"{len(hashes)} hash values among the colliding texts"
    value = hashes.pop()
    library = library_hash()
    if library is None:
        return f"one std::hash value {value:#018x} (libstdc++ not loadable: pure-Python check only)"
    samples = raw[:64] + [p.encode() for p in plain[:64]] + [b"", b"x", b"0123456789abc"]
    assert all(library(s) == hash_bytes(s) for s in samples), "pure-Python _Hash_bytes differs from libstdc++'s"
    return f"one std::hash value {value:#018x}, confirmed by libstdc++'s _Hash_bytes"


# --- MessagePack by hand -------------------------------------------------------------------------

NIL = b"\xc0"


def bin32_header(n: int) -> bytes:
    return b"\xc6" + struct.pack(">I", n)


def entries(*pairs: tuple[str, bytes]) -> bytes:
    return b"".join(text(k) + v for k, v in pairs)


def tagged(name: str, content: bytes) -> bytes:
    return b"\x81" + text(name) + content


ENVELOPE = (("id", b"\x07"), ("graph", text("g")), ("auth_token", text("t")), ("agent_id", NIL))


def request(method: str, params: bytes) -> bytes:
    """A frame: the envelope, the method, then params as its last value."""
    return map_header(6) + entries(*ENVELOPE, ("method", text(method)), ("params", params))


# --- hash flooding rows ----------------------------------------------------------------------------

PROVENANCE = {"connector": "crm", "adapter_kind": "mcp", "server": "srv", "tool": "list",
              "tool_schema_sha256": "0123456789abcdef" * 4, "source_uri": "crm://orders"}


def ingest_frame(**changes) -> bytes:
    batch = {"connector": "crm", "mode": "delta", "strict_schema": True, "records": [], "relationships": [],
             "provider_checkpoint": {"stream": "orders", "position": {"offset": 10}},
             "expected_previous_checkpoint": None, "authoritative_live_ids": None,
             "empty_authoritative_approval": None, "withdrawals": []}
    batch.update(changes)
    return request("SourceIngest", msgpack.packb({"request": batch}))


def json_map(keys: list[str]) -> bytes:
    return map_header(len(keys)) + b"".join(text(k) + b"\x00" for k in keys)


def payload_frame(keys: list[str]) -> bytes:
    record = {"stream": "orders", "record_id": "r1", "mapping_reference": "map",
              "payload": dict.fromkeys(keys, 0), "provenance": PROVENANCE}
    return ingest_frame(records=[record])


def live_ids_frame(ids: list[str]) -> bytes:
    return ingest_frame(mode="reconcile", authoritative_live_ids=[{"stream": "orders", "record_id": i} for i in ids])


def timed_call(fn: Callable[[], object]) -> float:
    start = time.perf_counter()
    fn()
    return time.perf_counter() - start


def canonical_json_run(keys: list[str]) -> Callable[[], float]:
    from orvane.numeric import _canonical_sql_source_json

    data = json_map(keys)
    expected = 1 + sum(len(k) + 5 for k in keys)  # {"key":0,...}: nothing escaped

    def call() -> None:
        out = _canonical_sql_source_json(data, raw_json=False)  # a refusal raises and stops the run
        assert len(out) == expected and out[:1] == b"{"

    return lambda: timed_call(call)


def request_run(frame: bytes) -> Callable[[], float]:
    from orvane.numeric import _canonical_request_body

    def call() -> None:
        out = _canonical_request_body(frame)  # a refusal raises and stops the run
        assert out.startswith(b"\x82\xa6method")

    return lambda: timed_call(call)


def engine_run(ids: list[str]) -> Callable[[], float]:
    from orvane.engine import Engine

    def run() -> float:
        with quiet_stderr():
            engine = Engine(persist_dir=":memory:")
        engine.create_graph("g")
        start = time.perf_counter()
        for node_id in ids:
            engine.add_node("g", node_id, b"\x80")
        for node_id in ids:
            if engine.get_node_properties("g", node_id) != b"\x80":
                raise AssertionError(f"node {node_id} lost")
        elapsed = time.perf_counter() - start
        del engine
        return elapsed

    return run


def best_of(run: Callable[[], float], repeats: int) -> float:
    gc.collect()
    gc.disable()
    try:
        return min(run() for _ in range(repeats))
    finally:
        gc.enable()


def hash_section(args) -> list[bool]:
    started = time.perf_counter()
    colliding = colliding_texts(args.keys, args.seed)
    plain = plain_texts(args.keys, TEXT_BYTES, args.seed)
    note = check_texts(colliding, plain)
    made = time.perf_counter() - started
    nodes = min(args.nodes, args.keys)
    n_keys, n_nodes = f"{args.keys:,}", f"{nodes:,}"
    rows = [
        (f"1 _canonical_sql_source_json: map of {n_keys} keys", lambda t: canonical_json_run(t)),
        (f"2 SourceIngest: record payload of {n_keys} keys", lambda t: request_run(payload_frame(t))),
        (f"3 SourceIngest reconcile: {n_keys} live ids", lambda t: request_run(live_ids_frame(t))),
        (f"4 engine: add_node + get_node_properties, {n_nodes} ids", lambda t: engine_run(t[:nodes])),
    ]
    print(f"hash flooding: {args.keys:,} colliding texts of {TEXT_BYTES} bytes against as many random texts of "
          f"the same length ({made:.1f} s to make and check)")
    print(f"  {note}")
    print(f"  best of {args.repeats} run{'s' if args.repeats > 1 else ''}; target: colliding / plain at most {args.ratio_target:g}")
    header = f"{'row':58} {'colliding':>11} {'plain':>11} {'ratio':>9}  {'target':>6}  result"
    print(header)
    print("-" * len(header))
    results = []
    for label, make in rows:
        try:
            hostile = best_of(make(colliding), args.repeats)
            ordinary = best_of(make(plain), args.repeats)
        except ValueError as error:
            raise SystemExit(f"{label}: the call was refused, so it measures nothing: {error}")
        ratio = hostile / ordinary
        ok = ratio <= args.ratio_target
        results.append(ok)
        print(f"{label:58} {hostile:9.4f} s {ordinary:9.4f} s {ratio:8.1f}x  {'<= ' + format(args.ratio_target, 'g'):>6}"
              f"  {'meets' if ok else 'MISSES'}")
    print()
    return results


# --- peak memory rows --------------------------------------------------------------------------------

SLIDING_5 = tagged("Sliding", b"\x81" + text("size") + b"\x05")


def cep_sequence_frame(n: int) -> bytes:
    pattern = b"\x92" + tagged("Sequence", array_header(n) + b"\x80" * n) + SLIDING_5
    ops = b"\x91" + tagged("Cep", b"\x81" + text("pattern") + pattern)
    return request("UnifiedQuery", b"\x81" + text("plan") + b"\x81" + text("ops") + ops)


def unknown_key_frame(n: int, element: bytes) -> bytes:
    return map_header(6) + entries(*ENVELOPE, ("method", text("Ping"))) + text("trace") + array_header(n) + element * n


def cas_metadata_frame(n: int) -> bytes:
    before = entries(
        ("schema_version", text("1")), ("tenant_ref", text("t")), ("work_item_id", text("w")),
        ("expected_lease", b"\x83" + entries(("worker_ref", text("wk")), ("lease_epoch", b"\x01"),
                                             ("fencing_token", b"\x02"))),
        ("expected_status", b"\x91" + text("queued")), ("expected_checkpoint_id", NIL),
        ("set_checkpoint_id", text("c2")), ("expected_metadata_msgpack", NIL))
    after = entries(("expected_prio_bucket", b"\xff"), ("set_prio_bucket", NIL), ("now_ms", b"\xcd\x03\xe8"))
    record = b"\x8c" + before + text("set_metadata_msgpack") + bin32_header(n) + b"\x00" * n + after
    return request("CasWorkItemMetadata", b"\x81" + text("request") + record)


def embedding_frame(n: int, trailing_entry: bool) -> bytes:
    params = b"\x82" + entries(("node_id", text("n1"))) + text("embedding") + array_header(n) + b"\x00" * n
    if not trailing_entry:
        return request("AddEmbedding", params)
    head = (("id", b"\x07"), ("graph", text("g")), ("auth_token", text("t")), ("method", text("AddEmbedding")))
    return map_header(6) + entries(*head) + text("params") + params + text("agent_id") + NIL


MEMORY_ROWS: dict[str, tuple[str, int, Callable[[int], bytes]]] = {
    # name: (description, growth allowance per frame byte, frame of n elements)
    "a": ("UnifiedQuery: Cep Sequence of n empty matchers", 256, cep_sequence_frame),
    "b": ("unknown frame key: list of n fixints", 32, lambda n: unknown_key_frame(n, b"\x00")),
    "c": ("unknown frame key: list of n empty maps", 32, lambda n: unknown_key_frame(n, b"\x80")),
    "d": ("CasWorkItemMetadata: set_metadata_msgpack bin of n bytes", 32, cas_metadata_frame),
    "e": ("AddEmbedding: n fixint zeros, last value of the frame", 32, lambda n: embedding_frame(n, False)),
    "f": ("AddEmbedding: n fixint zeros, a frame entry after them", 32, lambda n: embedding_frame(n, True)),
}


def proc_status_kib(field: str) -> int:
    with open("/proc/self/status") as status:
        for line in status:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    raise RuntimeError(f"{field} missing from /proc/self/status")


def release_free_heap() -> None:
    """Returns the heap's free pages to the system (glibc), so that memory freed while the frame
    was built is not resident at the start of the call, where the call could reuse it unseen."""
    try:
        ctypes.CDLL(None).malloc_trim(0)
    except (OSError, AttributeError):
        pass


def reset_peak() -> bool:
    """Resets VmHWM to the current resident size; False where the kernel does not allow it."""
    try:
        with open("/proc/self/clear_refs", "w") as clear_refs:
            clear_refs.write("5")
        return True
    except OSError:
        return False


def measure_memory(row: str, n: int) -> dict:
    """Runs in a fresh process: one frame, one call, the peak growth."""
    from orvane.numeric import _canonical_request_body

    frame = MEMORY_ROWS[row][2](n)
    gc.collect()
    release_free_heap()
    rss_before = proc_status_kib("VmRSS")
    exact = reset_peak()
    try:
        out = _canonical_request_body(frame)
        outcome, output, message = "accepted", len(out), ""
    except ValueError as error:
        outcome, output, message = "refused", 0, str(error)
    hwm_after = proc_status_kib("VmHWM")
    return {"frame": len(frame), "growth": (hwm_after - rss_before) * 1024, "outcome": outcome, "output": output,
            "message": message[:160], "exact": exact}


def memory_section(args) -> list[bool]:
    sizes = {"a": args.cep_bytes}
    sizes.update(dict.fromkeys("bcdef", args.frame_bytes))
    print("peak memory of _canonical_request_body, one fresh process per frame; growth = peak resident size "
          "during the call - resident size before it")
    print("  targets: growth <= 32 x frame bytes + 1 MiB (refused values, byte lists, number lists), "
          "<= 256 x frame bytes + 1 MiB (every frame)")
    header = (f"{'row':58} {'frame B':>10} {'outcome':>8} {'output B':>11} {'growth B':>13} {'B/frame B':>9}"
              f"  {'target':>6}  result")
    print(header)
    print("-" * len(header))
    results, notes = [], []
    for row, (label, per_byte, _) in MEMORY_ROWS.items():
        done = subprocess.run([sys.executable, os.path.abspath(__file__), "--measure-memory", row, str(sizes[row])],
                              capture_output=True, text=True, check=True)
        m = json.loads(done.stdout.strip().splitlines()[-1])
        ok = m["growth"] <= per_byte * m["frame"] + MIB
        results.append(ok)
        mark = "" if m["exact"] else " (upper bound: peak not reset)"
        print(f"{row + ' ' + label:58} {m['frame']:10,} {m['outcome']:>8} {m['output']:11,} {m['growth']:13,}"
              f" {m['growth'] / m['frame']:9.1f}  {per_byte:>4} B  {'meets' if ok else 'MISSES'}{mark}")
        if m["message"]:
            notes.append(f"  {row}: {m['message']}")
    if notes:
        print("refusals:")
        print("\n".join(notes))
    print()
    return results


# --- main -----------------------------------------------------------------------------------------------

def main(argv: list[str] | None = None) -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--quick", action="store_true",
                        help="small sizes for a smoke run (4,096 texts, 1,024 nodes, 1 MB / 256 kB frames, 1 run)")
    parser.add_argument("--only", choices=("hash", "memory"), help="run one section")
    parser.add_argument("--keys", type=int, help="colliding texts in rows 1-3 (default 16384)")
    parser.add_argument("--nodes", type=int, help="node ids in row 4 (default 4096)")
    parser.add_argument("--repeats", type=int, help="runs per measurement, the best is kept (default 3)")
    parser.add_argument("--frame-mb", type=float, help="elements (about bytes) of frames b-f in MB (default 8)")
    parser.add_argument("--cep-mb", type=float, help="empty matchers (about bytes) of frame a in MB (default 1)")
    parser.add_argument("--ratio-target", type=float, default=3.0, help="largest colliding / plain ratio (3)")
    parser.add_argument("--seed", type=int, default=20240611, help="seed of the generated texts")
    parser.add_argument("--measure-memory", nargs=2, metavar=("ROW", "N"), help=argparse.SUPPRESS)
    args = parser.parse_args(argv)

    if args.measure_memory:
        row, n = args.measure_memory
        print(json.dumps(measure_memory(row, int(n))))
        return 0

    quick = args.quick
    args.keys = args.keys or (4096 if quick else 16384)
    args.nodes = args.nodes or (1024 if quick else 4096)
    args.repeats = args.repeats or (1 if quick else 3)
    args.frame_bytes = int((args.frame_mb or (1 if quick else 8)) * 1_000_000)
    args.cep_bytes = int((args.cep_mb or (0.25 if quick else 1)) * 1_000_000)

    import orvane

    cpus = sorted(os.sched_getaffinity(0))
    print(f"orvane from {os.path.dirname(orvane.__file__)}; Python {sys.version.split()[0]}; "
          f"CPUs allowed: {','.join(map(str, cpus)) if len(cpus) <= 8 else f'{len(cpus)} CPUs'}")
    print()
    results = []
    if args.only in (None, "hash"):
        results += hash_section(args)
    if args.only in (None, "memory"):
        results += memory_section(args)
    print(f"{sum(results)} of {len(results)} rows meet their target")
    return 0


if __name__ == "__main__":
    sys.exit(main())
