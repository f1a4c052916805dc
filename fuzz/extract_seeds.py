"""Writes the seed corpora of the fuzz targets into fuzz/seeds/<target>/.

Request frames, SQL-source batches and JSON documents are the inputs that the
Python test suite hands to the native entry points: the suite runs once with
those entries wrapped, and every distinct input of modest size is kept (a
bounded number per target, chosen by a stable hash so that reruns give the
same files). Node blobs and numeric programs are built here.

    .venv/bin/python fuzz/extract_seeds.py [BUILD_DIR]   (default: the installed wheel)
"""

from __future__ import annotations

import hashlib
import os
import pathlib
import re
import struct
import subprocess
import sys

import msgpack

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parent
SEEDS = HERE / "seeds"
MAX_BYTES = 4096
MAX_PER_TARGET = 250
MAX_FRAMES = 2000  # request frames: a few per operation

# The plugin that records the inputs; runs inside the pytest process.
PLUGIN = r'''
import hashlib, os, pathlib
import orvane.numeric as numeric

OUT = pathlib.Path(os.environ["OV_SEED_OUT"])

def _keep(target, data):
    if isinstance(data, (bytes, bytearray)) and 0 < len(data) <= %(max)d:
        d = OUT / target
        d.mkdir(parents=True, exist_ok=True)
        (d / hashlib.sha1(bytes(data)).hexdigest()).write_bytes(bytes(data))

def _wrap(name, record):
    original = getattr(numeric, name, None)
    if original is None:
        return
    def wrapper(*args, **kwargs):
        try:
            record(*args, **kwargs)
        except Exception:
            pass
        return original(*args, **kwargs)
    setattr(numeric, name, wrapper)

def pytest_configure(config):
    _wrap("_canonical_request_body", lambda frame, *a, **k: _keep("request_frame_fuzzer", frame))
    _wrap("_prepare_sql_source_batch", lambda data, *a, **k: _keep("sql_source_batch_fuzzer", data))
    _wrap("_canonical_sql_source_json",
          lambda data, *a, raw_json=False, **k: _keep("sql_source_json_fuzzer", (b"\x01" if raw_json else b"\x00") + bytes(data)))
''' % {"max": MAX_BYTES}


def recorded(build: str | None) -> pathlib.Path:
    out = ROOT / "build" / "seed-recording"
    subprocess.run(["rm", "-rf", str(out)], check=True)
    path = out / "path"
    path.mkdir(parents=True)
    (path / "ov_seed_recorder.py").write_text(PLUGIN)
    if build:
        # The modules of a build directory, staged as scripts/dev-pytest.sh does.
        pkg = path / "orvane"
        pkg.mkdir()
        for f in (ROOT / "python" / "orvane").glob("*.py"):
            (pkg / f.name).symlink_to(f)
        b = pathlib.Path(build).resolve()
        for so in [*b.glob("native/numeric/numeric*.so"), *b.glob("native/engine/engine*.so")]:
            (pkg / so.name).symlink_to(so)
    env = dict(os.environ, OV_SEED_OUT=str(out / "inputs"), PYTHONPATH=str(path))
    cmd = [str(ROOT / ".venv" / "bin" / "python"), "-m", "pytest", "-p", "no:cacheprovider", "-q",
           "-p", "no:randomly", "-p", "ov_seed_recorder", "tests/python"]
    subprocess.run(cmd, cwd=ROOT, env=env, check=False, stdout=subprocess.DEVNULL)
    return out / "inputs"


def choose(files: list[pathlib.Path]) -> list[pathlib.Path]:
    files.sort(key=lambda p: hashlib.sha1(p.name.encode()).hexdigest())
    return files[:MAX_PER_TARGET]


# The operation names in table order, read from the table itself.
OPERATIONS = re.findall(r'^\s*\{"(\w+)", \{\}', (ROOT / "native/protocol/method_table.cpp").read_text(), re.M)


def operation_of(frame: bytes) -> str:
    """The operation a recorded frame names (by name or index), or "" for every frame that
    names none: not a map, no method, or a method value that is no operation's name."""
    try:
        doc = msgpack.unpackb(frame, raw=True, strict_map_key=False)
        method = doc.get(b"method") if isinstance(doc, dict) else None
    except Exception:
        return ""
    if isinstance(method, dict) and len(method) == 1:
        method = next(iter(method))
    if isinstance(method, int) and 0 <= method < len(OPERATIONS):
        return OPERATIONS[method]
    name = method.decode(errors="replace") if isinstance(method, bytes) else ""
    return name if name in OPERATIONS else ""


def choose_frames(files: list[pathlib.Path]) -> list[pathlib.Path]:
    """Request frames taken in turns across the operations they name, so that every
    operation the tests exercise has seeds, not only the ones with the most frames."""
    groups: dict[str, list[pathlib.Path]] = {}
    for p in sorted(files, key=lambda p: hashlib.sha1(p.name.encode()).hexdigest()):
        groups.setdefault(operation_of(p.read_bytes()), []).append(p)
    out: list[pathlib.Path] = []
    turn = 0
    while any(turn < len(g) for g in groups.values()):
        out += [g[turn] for _, g in sorted(groups.items()) if turn < len(g)]
        turn += 1
    return out[:MAX_FRAMES]


def blobs() -> list[bytes]:
    """Node blobs around the reserved visibility keys."""
    keys = ["_owner", "_owner_id", "_shared_scope", "_visibility", "_grants"]
    values = ["alice", "dave", "", "private", "Private", "org", "COMMONS", "team", " bob , ,alice", None, 5, True,
              1.5, float("nan"), [1, 2], {"a": 1}]
    out = [msgpack.packb({}), msgpack.packb({"name": "x"}), msgpack.packb([1, 2]), msgpack.packb("text"),
           b"\xc1", b"\x81\xc4\x01a\x01", b"\x81\xa1a\xd4\x01\x02", b"\x81\xa6_owner\xa2\xff\xfe"]
    for i, k in enumerate(keys):
        for j, v in enumerate(values):
            doc = {k: v}
            if (i + j) % 3 == 0:
                doc["_owner"] = "alice"
            if (i + j) % 4 == 1:
                doc["_visibility"] = "private"
            out.append(msgpack.packb(doc, use_bin_type=True))
    out.append(msgpack.packb({"_owner": "alice", "_visibility": "private", "_grants": "bob,carol", "_owner": "dave"}))
    out.append(b"\x82\xa6_owner\xa5alice\xa6_owner\xa4dave")  # a repeated key: the later wins
    deep = b"\x81\xa1a" + b"\x91" * 62 + b"\xc0"
    out.append(deep)
    return out


def numeric_programs() -> list[bytes]:
    """Programs of numeric_boundary_fuzzer: mode byte, then opcodes (see build_value there)."""
    f = lambda x: b"\x00" + struct.pack("<d", x)[::-1]  # opcode 0, then the bits most significant first
    lst, tup, seq, shrink, end = b"\x08\x00", b"\x09\x00", b"\x0a\x02", b"\x0b\x00", b"\x0c"
    rep = lambda n: b"\x0d" + bytes([n - 1])  # n copies in all, 1 <= n <= 256
    progs = [
        b"\x00" + f(1.5),
        b"\x00" + lst + f(1.0) + f(-0.0) + f(float("nan")) + end,
        b"\x02" + lst + lst + f(1.0) + f(2.0) + end + lst + f(3.0) + f(4.0) + end + end,
        b"\x01" + lst + b"\x01\x05" + b"\x03\x01" + b"\x02\x10" + end,
        b"\x00" + lst + lst + f(1.0) + end + lst + end + end,
        b"\x00" + tup + f(1.0) + b"\x0e" + struct.pack(">d", 2.0) + end,
        b"\x00" + seq + f(1.0) + f(2.0) + end,
        b"\x00" + shrink + f(1.0) + f(2.0) + f(3.0) + end,
        b"\x00" + lst + b"\x05" + end,
        b"\x00" + lst + b"\x07" + b"\x0f" + b"\x10" + b"\x11" + end,
        b"\x00" + lst * 9 + f(1.0) + end * 9,
        b"\x00" + lst + lst + f(0.5) + rep(200) + end + rep(200) + end,
        b"\x00" + lst + lst + lst + f(0.5) + rep(100) + end + rep(100) + end + rep(101) + end,
        b"\x01" + lst + end,
        b"\x02" + lst + lst + end + lst + end + end,
    ]
    return progs


def main() -> int:
    build = sys.argv[1] if len(sys.argv) > 1 else None
    inputs = recorded(build)
    SEEDS.mkdir(exist_ok=True)
    for target in ["request_frame_fuzzer", "sql_source_batch_fuzzer", "sql_source_json_fuzzer"]:
        dest = SEEDS / target
        subprocess.run(["rm", "-rf", str(dest)], check=True)
        dest.mkdir()
        found = list((inputs / target).glob("*")) if (inputs / target).is_dir() else []
        files = choose_frames(found) if target == "request_frame_fuzzer" else choose(found)
        for p in files:
            (dest / p.name).write_bytes(p.read_bytes())
        print(f"{target}: {len(files)} seeds")
    for target, items in [("row_policy_fuzzer", blobs()), ("numeric_boundary_fuzzer", numeric_programs())]:
        dest = SEEDS / target
        subprocess.run(["rm", "-rf", str(dest)], check=True)
        dest.mkdir()
        for data in items:
            (dest / hashlib.sha1(data).hexdigest()).write_bytes(data)
        print(f"{target}: {len(items)} seeds")
    return 0


if __name__ == "__main__":
    sys.exit(main())
