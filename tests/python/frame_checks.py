"""What the request-frame tests share: the Ping frame and its body, extension markers, the
texts of the end-of-input and depth refusals, and small builders of frames.
"""

from __future__ import annotations

from orvane.numeric import _canonical_request_body
from request_frames import NIL, fixarray, fixint, fixstr, mapping, request

PING = fixstr("Ping")
PING_BODY = b"\x81\xa6method\xa4Ping"
PING_FRAME = request()
METHOD = ("method", PING)  # the frame entry naming Ping

FIXEXT2 = b"\xd5\x01\x00\x00"
FIXEXT4 = b"\xd6\x01" + b"\x00" * 4
FIXEXT8 = b"\xd7\x01" + b"\x00" * 8
FIXEXT16 = b"\xd8\x01" + b"\x00" * 16
EXT16 = b"\xc8\x00\x01\x01\x00"
EXT32 = b"\xc9\x00\x00\x00\x01\x01\x00"

MARKER_EOF = "IO error while reading marker: failed to fill whole buffer"
DATA_SHORT = "IO error while reading data: failed to fill whole buffer"
PAYLOAD_SHORT = "IO error while reading data: unexpected end of file"
DEPTH = "depth limit exceeded"


def assert_body(frame_bytes: bytes, expected: bytes) -> None:
    result = _canonical_request_body(frame_bytes)
    assert type(result) is bytes
    assert result == expected


def method_tag(key: bytes, value: bytes = NIL) -> bytes:
    """The one-entry map form of an operation tag."""
    return mapping((key, value))


def chain(depth: int, leaf: bytes = fixint(0)) -> bytes:
    """`depth` arrays nested one in the other around `leaf`."""
    return fixarray(1) * depth + leaf
