"""SQL-source batches for the tests of the SQL-source codec.

Batches are plain Python values packed by msgpack-python (`pack`), which writes maps in the order
given, integers and headers in their smallest forms, `str` as str and `bytes` as bin: for a batch
whose values are already canonical (fields in declaration order, cells as {"kind", "value"},
canonical JSON metadata) that is exactly the canonical form the codec writes. The framed
SHA-256 is spelled out here independently of the codec.
"""

from __future__ import annotations

import hashlib
import struct
from typing import Any

import msgpack

from request_frames import NIL, fixstr, request

FIELDS = (
    "source", "partition", "position", "expected_previous", "source_descriptor",
    "mapping_descriptor", "table", "columns", "rows", "expected_schema_version",
    "expected_schema_digest",
)

INVALID = "SQL source MessagePack input is invalid"
DIGEST_HEX = "0123456789abcdef" * 4
BODY_PREFIX = b"\x82\xa6method\xaeSqlSourceBatch\xa6params\x81\xa5batch"


def pack(value: Any) -> bytes:
    return msgpack.packb(value, use_bin_type=True)


def framed_sha256(domain: bytes, *fields: bytes) -> str:
    h = hashlib.sha256()
    h.update(b"ov/framed-sha256/v1\x00" + struct.pack(">I", len(domain)) + domain)
    h.update(struct.pack(">I", len(fields)))
    for field in fields:
        h.update(struct.pack(">Q", len(field)) + field)
    return h.hexdigest()


def sequence(n: int) -> dict:
    return {"kind": "sequence", "value": n}


def cell(kind: str, value: Any = None) -> dict:
    return {"kind": kind} if kind == "null" else {"kind": kind, "value": value}


def descriptor(metadata: bytes = b'{"region":"eu"}') -> dict:
    return {"provider": "pg", "dataset": "sales", "metadata": metadata}


def mapping_descriptor(content: bytes = b"map") -> dict:
    return {"format": "r2rml", "content": content}


def reference() -> dict:
    """The reference batch, canonical as it stands (433 bytes packed)."""
    return {
        "source": "pg-main",
        "partition": "p0",
        "position": sequence(5),
        "expected_previous": sequence(4),
        "source_descriptor": descriptor(),
        "mapping_descriptor": mapping_descriptor(),
        "table": "orders",
        "columns": ["id", "name"],
        "rows": [[cell("int", 1), cell("text", "a")], [cell("int", 2), cell("null")]],
        "expected_schema_version": 3,
        "expected_schema_digest": DIGEST_HEX,
    }


REFERENCE_DIGESTS = (
    "a6cc99c348dc96894e0f5d6f08cb0c76caf61776d9cf43cef2ecc4a90bb0d0fb",
    "56b60a2ab5d0ece790ee47b834f75b8203c2262c288803ee060a74885dccff4f",
    "f4c6cd120c0eb776027d1ad60733e991a5b5bf7e455081a535888d64647a9189",
)


def replaced(batch: dict, **fields: Any) -> dict:
    out = dict(batch)
    out.update(fields)
    return out


def expected_digests(batch: dict, batch_bytes: bytes) -> tuple[str, str, str]:
    return (
        framed_sha256(b"ov/sql-source-descriptor/v1", pack(batch["source_descriptor"])),
        framed_sha256(b"ov/sql-source-mapping/v1", pack(batch["mapping_descriptor"])),
        framed_sha256(b"ov/sql-source-batch/v1", batch_bytes),
    )


def batch_frame(params: bytes, method: bytes = fixstr("SqlSourceBatch")) -> bytes:
    """A request frame carrying `params` (encoded) for `method`."""
    return request(method, ("params", params))


def params_of(batch_bytes: bytes) -> bytes:
    return b"\x81\xa5batch" + batch_bytes


__all__ = [
    "BODY_PREFIX", "DIGEST_HEX", "FIELDS", "INVALID", "NIL", "REFERENCE_DIGESTS", "batch_frame", "cell",
    "descriptor", "expected_digests", "framed_sha256", "mapping_descriptor", "pack", "params_of",
    "reference", "replaced", "sequence",
]
