#!/usr/bin/env python3
"""Time `_canonical_request_body` frame by frame in two or more builds of orvane, in one run.

Each build is a directory holding an `orvane` package (a staged build directory, or the
site-packages of another virtual environment). The frames are those of the request benchmark's
`params-small` and `params-large` classes (every operation of `PARAMETRISED_OPERATIONS` at
sizes 1 and 1000), and with `--seeds` the accepted frames of the request fuzzer's seed corpus.

Every round starts one process per build, in turn; a process times each frame (median of
`--repeats`, each repeat lasting at least `--min-time`), for orvane and for the msgpack round trip
`packb(unpackb(frame))` alike. A frame's time in a build is the best of its rounds: tiny frames
vary from one process to the next by more than the differences being looked for.

The report compares every build with the first: the frames more than 5 % slower, the median
change, and each frame's ratio to msgpack.
"""

from __future__ import annotations

import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile
from pathlib import Path

HERE = Path(__file__).resolve().parent
SEEDS = HERE.parent / "fuzz" / "seeds" / "request_frame_fuzzer"


def worker(build: str, out: str, repeats: int, min_time: float, seeds: bool) -> None:
    import gc

    import msgpack  # from this interpreter, before the build's directory is put on the path

    sys.path.insert(0, build)
    sys.path.insert(1, str(HERE))
    import orvane.numeric

    assert Path(orvane.numeric.__file__).resolve().is_relative_to(Path(build).resolve()), orvane.numeric.__file__
    import bench_canonical_request_body as corpus

    canonical = orvane.numeric._canonical_request_body
    frames: dict[str, bytes] = {}
    for name, make in corpus.PARAMETRISED_OPERATIONS.items():
        params = {"small": make(1), "large": make(1000)}
        for size, value in params.items():
            frames[f"{name} {size}"] = corpus.request(corpus.fixstr(name), ("params", value))
    if seeds:
        for path in sorted(SEEDS.iterdir()):
            frames[f"seed {path.name}"] = path.read_bytes()

    def accepted(frame: bytes) -> bool:
        try:
            canonical(frame)
            return True
        except ValueError:
            return False

    min_time_ns = int(min_time * 1e9)
    results = {}
    gc.disable()
    for label, frame in frames.items():
        if not accepted(frame):
            if not label.startswith("seed "):
                raise SystemExit(f"{label} is refused")
            continue
        ours = corpus.median_ns_per_frame(corpus.run_orvane, [frame], repeats, min_time_ns)
        theirs = corpus.median_ns_per_frame(corpus.run_msgpack, [frame], repeats, min_time_ns)
        results[label] = (ours, theirs)
    Path(out).write_text(json.dumps(results))


def main(argv: list[str] | None = None) -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", action="append", default=[], metavar="NAME=DIR",
                        help="a build: a name and a directory holding its orvane package (repeatable; the first is the reference)")
    parser.add_argument("--rounds", type=int, default=3, help="processes per build; the best time of each frame is kept")
    parser.add_argument("--repeats", type=int, default=5, help="timed repeats per frame in a process (median)")
    parser.add_argument("--min-time", type=float, default=0.01, help="least seconds per repeat")
    parser.add_argument("--seeds", action="store_true", help="also time the accepted frames of the request fuzzer's seeds")
    parser.add_argument("--cpu", type=int, help="pin the timing processes to this core")
    parser.add_argument("--table", action="store_true", help="print every frame, not only the summary and the outliers")
    parser.add_argument("--worker", nargs=2, metavar=("DIR", "OUT"), help=argparse.SUPPRESS)
    args = parser.parse_args(argv)

    if args.worker:
        worker(args.worker[0], args.worker[1], args.repeats, args.min_time, args.seeds)
        return 0
    if not args.build:
        parser.error("give at least one --build")

    builds = [tuple(spec.split("=", 1)) for spec in args.build]
    best: dict[str, dict[str, list[float]]] = {name: {} for name, _ in builds}
    with tempfile.TemporaryDirectory() as tmp:
        for round_ in range(args.rounds):
            for name, directory in builds:
                out = os.path.join(tmp, f"{name}-{round_}.json")
                command = [sys.executable, __file__, "--worker", directory, out, "--repeats", str(args.repeats),
                           "--min-time", str(args.min_time)] + (["--seeds"] if args.seeds else [])
                if args.cpu is not None:
                    command = ["taskset", "-c", str(args.cpu)] + command
                subprocess.run(command, check=True)
                for label, (ours, theirs) in json.loads(Path(out).read_text()).items():
                    kept = best[name].setdefault(label, [ours, theirs])
                    kept[0], kept[1] = min(kept[0], ours), min(kept[1], theirs)
                print(f"round {round_ + 1}/{args.rounds}: {name} done", file=sys.stderr)

    reference = builds[0][0]
    print(f"best of {args.rounds} processes per build; time per frame, median of {args.repeats} repeats")
    for name, _ in builds:
        frames = best[name]
        params = {k: v for k, v in frames.items() if not k.startswith("seed ")}
        seeds = {k: v for k, v in frames.items() if k.startswith("seed ")}
        print(f"\n== {name}")
        for group, rows in (("benchmarked frames", params), ("accepted seed frames", seeds)):
            if not rows:
                continue
            ratios = sorted(((ours / theirs, label) for label, (ours, theirs) in rows.items()), reverse=True)
            over = [r for r in ratios if r[0] > 1.0]
            print(f"{group}: {len(rows)}; ratio to msgpack median {statistics.median(r for r, _ in ratios):.2f}, "
                  f"worst {ratios[0][0]:.2f} ({ratios[0][1]}); above 1.0: {len(over)}")
            for ratio, label in over[:10]:
                print(f"    {label:40} {ratio:.2f}")
        if name == reference:
            continue
        common = [k for k in params if k in best[reference]]
        changes = {k: params[k][0] / best[reference][k][0] - 1 for k in common}
        slower = sorted(((c, k) for k, c in changes.items() if c > 0.05), reverse=True)
        print(f"against {reference}: median change {100 * statistics.median(changes.values()):+.1f} %, "
              f"more than 5 % slower: {len(slower)} of {len(common)}")
        for change, label in slower:
            print(f"    {label:40} {best[reference][label][0] / 1e3:10.2f} us {params[label][0] / 1e3:10.2f} us "
                  f"{100 * change:+6.1f} %")

    if args.table:
        names = [name for name, _ in builds]
        print(f"\n{'frame':40}" + "".join(f"{n:>14}" for n in names) + f"{'msgpack':>14}" + "".join(f"{'x ' + n:>12}" for n in names))
        for label in best[reference]:
            if label.startswith("seed "):
                continue
            times = [best[n].get(label, [float('nan')] * 2) for n in names]
            mp = min(t[1] for t in times)
            print(f"{label:40}" + "".join(f"{t[0] / 1e3:12.2f}us" for t in times) + f"{mp / 1e3:12.2f}us"
                  + "".join(f"{t[0] / t[1]:12.2f}" for t in times))
    return 0


if __name__ == "__main__":
    sys.exit(main())
