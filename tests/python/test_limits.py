"""Limits at their edges where no other test holds them, and hostile declared lengths.

A container's declared count proves nothing: a frame of a few kilobytes that nests
containers each declaring 2**32 items must be refused at the end of its input
without memory growing with the declared counts or with depth times input.
"""

from __future__ import annotations

import os
import subprocess
import sys
import textwrap

import pytest

from orvane.numeric import _canonical_sql_source_json
from request_frames import PREFIX, array16, array32, map16, map32

MARKER_EOF = "IO error while reading marker: failed to fill whole buffer"
INVALID_JSON_INPUT = "SQL source JSON MessagePack input is invalid"
JSON_TOO_LONG = "SQL source JSON byte limit exceeded"
SANITIZED = os.environ.get("OV_SANITIZED") == "1"


# --- declared lengths under an address-space cap ------------------------------------------------

INFLATED = {
    "array16": array16(0xFFFF),
    "array32": array32(0xFFFFFFFF),
    "map16": map16(0xFFFF),
    "map32": map32(0xFFFFFFFF),
}

# The child caps its address space 256 MiB above what it uses, then canonicalises
# frames whose unknown entry nests 1,000 inflated containers over 40,000 one-byte
# items; before a decoder keeps room only for what it has read, each level reserved
# tens of thousands of slots and the call needed gigabytes.
CHILD = textwrap.dedent(
    """
    import resource, sys
    sys.path.insert(0, {tests!r})
    from orvane.numeric import _canonical_request_body
    from request_frames import request, text

    headers = {headers!r}
    frames = {{name: request(text("Ping"), ("x", header * 1000 + bytes(40_000))) for name, header in headers.items()}}
    with open("/proc/self/statm") as f:
        in_use = int(f.read().split()[0]) * resource.getpagesize()
    resource.setrlimit(resource.RLIMIT_AS, (in_use + 256 * 1024 * 1024, resource.RLIM_INFINITY))
    for name, frame in frames.items():
        try:
            _canonical_request_body(frame)
            print(name, "accepted")
        except ValueError as error:
            print(name, str(error))
        except MemoryError:
            print(name, "MemoryError")
    """
)


@pytest.mark.skipif(SANITIZED, reason="an address-space cap cannot work under AddressSanitizer's shadow reservation")
def test_nested_inflated_counts_are_refused_without_growing_memory():
    child = subprocess.run(
        [sys.executable, "-c", CHILD.format(tests=os.path.dirname(__file__), headers=INFLATED)],
        capture_output=True, text=True, timeout=120,
    )
    assert child.returncode == 0, child.stderr
    assert child.stdout.splitlines() == [f"{name} {PREFIX}{MARKER_EOF}" for name in INFLATED]


# --- the bounded MessagePack intake of _canonical_sql_source_json ------------------------------

def flat(elements: int) -> bytes:
    """An array of `elements` zeros: elements + 1 items."""
    return array32(elements) + bytes(elements)


# A million items pass the intake and are refused only for their canonical text
# (about 2 MB, over the 1 MiB record limit); one more is refused by the intake.
@pytest.mark.parametrize(
    "data, expected",
    [
        pytest.param(flat(999_999), JSON_TOO_LONG, id="1,000,000-items"),
        pytest.param(flat(1_000_000), INVALID_JSON_INPUT, id="1,000,001-items"),
        pytest.param(flat(300_000), b"[" + b"0," * 299_999 + b"0]", id="300,001-items"),
    ],
)
def test_item_budget_of_the_json_intake(data, expected):
    try:
        result = _canonical_sql_source_json(data)
    except ValueError as error:
        result = str(error)
    assert result == expected
