#!/usr/bin/env python3
"""Time `orvane.numeric._prepare_sql_source_batch` on a batch of 1,024 rows by 16 columns.

The yardstick reads the same bytes with msgpack-python and hashes them with hashlib:

    orvane:   _prepare_sql_source_batch(batch)
              (pre-scan, read, validate, write canonically once, three framed SHA-256
               digests, the request body)
    msgpack:  msgpack.unpackb(batch); hashlib.sha256(batch).digest()

and the script prints the median time per call of each and the ratio orvane / msgpack (below 1:
orvane is faster). The yardstick neither validates nor writes anything; it is the least a
Python caller would do with the same bytes.

The batch's 16 columns hold, in turn, every kind of cell but json: integers, floats, short and
longer texts, booleans, timestamps, byte strings, nulls and 4-element vectors; `--json` adds
json cells (canonicalised on the way).
"""

from __future__ import annotations

import argparse
import gc
import hashlib
import statistics
import time
from collections.abc import Callable

import msgpack

from orvane.numeric import _prepare_sql_source_batch


def cell(kind: str, value=None) -> dict:
    return {"kind": kind} if kind == "null" else {"kind": kind, "value": value}


def make_cell(column: int, row: int, with_json: bool) -> dict:
    kind = column % 8
    if kind == 0:
        return cell("int", row * 7919 - 4_000_000)
    if kind == 1:
        return cell("finite_float", row / 7.0)
    if kind == 2:
        return cell("text", f"name-{row}-{column}")
    if kind == 3:
        return cell("bool", row % 2 == 0)
    if kind == 4:
        return cell("timestamp", 1_700_000_000_000 + row)
    if kind == 5:
        return cell("bytes", bytes([row % 256]) * 12)
    if kind == 6:
        if with_json:
            return cell("json", b'{"row": %d, "tags": ["a", "b"], "score": 0.5}' % row)
        return cell("null")
    return cell("finite_vector", [row * 0.25, 1.0, -2.5, 3.0])


def make_batch(rows: int, columns: int, with_json: bool) -> bytes:
    return msgpack.packb(
        {
            "source": "pg-main",
            "partition": "p0",
            "position": {"kind": "sequence", "value": 2},
            "expected_previous": {"kind": "sequence", "value": 1},
            "source_descriptor": {"provider": "pg", "dataset": "sales", "metadata": b'{"region":"eu"}'},
            "mapping_descriptor": {"format": "r2rml", "content": b"mapping document"},
            "table": "orders",
            "columns": [f"c{k}" for k in range(columns)],
            "rows": [[make_cell(c, r, with_json) for c in range(columns)] for r in range(rows)],
            "expected_schema_version": 3,
            "expected_schema_digest": "0123456789abcdef" * 4,
        },
        use_bin_type=True,
    )


def yardstick(batch: bytes) -> None:
    msgpack.unpackb(batch)
    hashlib.sha256(batch).digest()


def median_seconds(fn: Callable[[bytes], object], batch: bytes, repeats: int, min_time: float) -> float:
    """The median over `repeats` of the time per call, each repeat running at least `min_time`."""
    calls = 1
    while True:
        start = time.perf_counter()
        for _ in range(calls):
            fn(batch)
        if time.perf_counter() - start >= min_time:
            break
        calls *= 2
    samples = []
    for _ in range(repeats):
        gc.collect()
        start = time.perf_counter()
        for _ in range(calls):
            fn(batch)
        samples.append((time.perf_counter() - start) / calls)
    return statistics.median(samples)


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rows", type=int, default=1024)
    parser.add_argument("--columns", type=int, default=16)
    parser.add_argument("--json", action="store_true", help="put json cells in one column of eight")
    parser.add_argument("--repeats", type=int, default=7)
    parser.add_argument("--min-time", type=float, default=0.2)
    args = parser.parse_args()

    batch = make_batch(args.rows, args.columns, args.json)
    result = _prepare_sql_source_batch(batch)  # refuses a malformed corpus before timing it
    print(f"batch: {args.rows} rows x {args.columns} columns, {len(batch):,} bytes in, {len(result[0]):,} bytes out")
    orvane = median_seconds(_prepare_sql_source_batch, batch, args.repeats, args.min_time)
    base = median_seconds(yardstick, batch, args.repeats, args.min_time)
    print(f"{'orvane _prepare_sql_source_batch':<36} {orvane * 1e3:9.3f} ms")
    print(f"{'msgpack.unpackb + hashlib.sha256':<36} {base * 1e3:9.3f} ms")
    print(f"{'ratio orvane / msgpack':<36} {orvane / base:9.2f}")


if __name__ == "__main__":
    main()
