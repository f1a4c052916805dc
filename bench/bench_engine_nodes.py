"""Node write and read throughput of the embedded engine against an in-memory
sqlite3 table doing the same work from Python.

    .venv/bin/python bench/bench_engine_nodes.py [--nodes 100000] [--repeats 5]

Both sides store opaque MessagePack blobs keyed by node id and read them back by
id; the engine call also checks the graph and releases the interpreter lock.
"""

from __future__ import annotations

import argparse
import sqlite3
import statistics
import time

import msgpack

from orvane.engine import Engine

from bench_support import quiet_stderr


def blobs(n: int) -> list[tuple[str, bytes]]:
    return [(f"node-{i}", msgpack.packb({"name": f"n{i}", "rank": i, "tags": ["a", "b"]})) for i in range(n)]


def run_engine(items):
    with quiet_stderr():
        e = Engine(persist_dir=":memory:")
    e.create_graph("g")
    t0 = time.perf_counter()
    for node_id, data in items:
        e.add_node("g", node_id, data)
    t1 = time.perf_counter()
    for node_id, _ in items:
        e.get_node_properties("g", node_id)
    t2 = time.perf_counter()
    return t1 - t0, t2 - t1


def run_sqlite(items):
    db = sqlite3.connect(":memory:")
    db.execute("create table nodes (graph text, id text, blob blob, primary key (graph, id))")
    t0 = time.perf_counter()
    for node_id, data in items:
        db.execute("insert or replace into nodes values ('g', ?, ?)", (node_id, data))
    t1 = time.perf_counter()
    for node_id, _ in items:
        db.execute("select blob from nodes where graph = 'g' and id = ?", (node_id,)).fetchone()
    t2 = time.perf_counter()
    return t1 - t0, t2 - t1


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--nodes", type=int, default=100_000)
    parser.add_argument("--repeats", type=int, default=5)
    args = parser.parse_args()
    items = blobs(args.nodes)
    print(f"{args.nodes} nodes, median of {args.repeats} runs, operations per second")
    print(f"{'side':10} {'add_node':>12} {'get_node':>12}")
    for name, run in (("engine", run_engine), ("sqlite3", run_sqlite)):
        writes, reads = zip(*(run(items) for _ in range(args.repeats)))
        print(f"{name:10} {args.nodes / statistics.median(writes):12,.0f} {args.nodes / statistics.median(reads):12,.0f}")


if __name__ == "__main__":
    main()
