"""What the benchmark scripts share: MessagePack spelled byte by byte (so a frame holds exactly
the forms a benchmark means to send), and silencing the engine's one line on standard error."""

from __future__ import annotations

import contextlib
import os
import struct


def text(data: str | bytes) -> bytes:
    """A str in its shortest form."""
    raw = data.encode() if isinstance(data, str) else data
    if len(raw) <= 31:
        return bytes([0xA0 | len(raw)]) + raw
    if len(raw) <= 0xFF:
        return b"\xd9" + struct.pack(">B", len(raw)) + raw
    if len(raw) <= 0xFFFF:
        return b"\xda" + struct.pack(">H", len(raw)) + raw
    return b"\xdb" + struct.pack(">I", len(raw)) + raw


def _container_header(n: int, fix: int, marker16: bytes, marker32: bytes) -> bytes:
    """The shortest header of a map or array of n entries."""
    if n <= 15:
        return bytes([fix | n])
    if n <= 0xFFFF:
        return marker16 + struct.pack(">H", n)
    return marker32 + struct.pack(">I", n)


def map_header(n: int) -> bytes:
    return _container_header(n, 0x80, b"\xde", b"\xdf")


def array_header(n: int) -> bytes:
    return _container_header(n, 0x90, b"\xdc", b"\xdd")


@contextlib.contextmanager
def quiet_stderr():
    """The engine writes its in-memory warning straight to file descriptor 2."""
    saved = os.dup(2)
    with open(os.devnull, "w") as null:
        os.dup2(null.fileno(), 2)
    try:
        yield
    finally:
        os.dup2(saved, 2)
        os.close(saved)
