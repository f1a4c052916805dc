"""Properties of `orvane.numeric._canonical_request_body` over generated frames.

- Any accepted spelling of a frame naming an operation without parameters (keys in any order and
  any str/bin form, envelope values in any accepted MessagePack form, any accepted tag form,
  `params` absent or nil, bytes after the frame) gives the canonical body {"method": name}, and
  that body is a fixed point: put back into a frame it gives the same bytes.
- On arbitrary input the function returns bytes or raises ValueError, nothing else.
"""

from __future__ import annotations

import msgpack
from hypothesis import HealthCheck, given, settings
from hypothesis import strategies as st

from orvane.numeric import _canonical_request_body
from request_frames import (
    ENVELOPE, METHOD_INDEX, METHOD_NAMES, NIL, PREFIX, UNIT_OPERATIONS, canonical_body, fixint,
    fixmap, fixstr, integer_forms, map16, map32, map_header, mapping, text_forms, u64, u8,
)

SETTINGS = settings(max_examples=300, deadline=None, suppress_health_check=[HealthCheck.too_slow])

REENCODE_FAILURE = "typed Method re-serialization failed"


# --- encodings -------------------------------------------------------------------------------

def one_of(forms: list[bytes]) -> st.SearchStrategy[bytes]:
    return st.sampled_from(forms)


def key(name: str) -> st.SearchStrategy[bytes]:
    return one_of(text_forms(name.encode()))


ids = st.integers(0, 2**64 - 1).flatmap(lambda n: one_of(integer_forms(n)))
texts = st.text(max_size=40).flatmap(lambda s: one_of(text_forms(s.encode())))
agent_ids = st.one_of(st.just(NIL), texts)
unit_names = st.sampled_from(UNIT_OPERATIONS)
map_headers = st.sampled_from([map_header, map16, map32])
empty_maps = st.sampled_from([fixmap(0), map16(0), map32(0)])


@st.composite
def tags(draw, name: str) -> bytes:
    """One accepted spelling of the operation tag naming `name`."""
    form = draw(st.sampled_from(["text", "map-name", "map-index"]))
    if form == "text":
        return draw(one_of(text_forms(name.encode(), with_bin=False)))
    if form == "map-name":
        identifier = draw(key(name))
    else:
        index = METHOD_INDEX[name]
        candidates = [u64(index)]
        if index < 2**8:
            candidates.append(u8(index))
        if index < 2**7:
            candidates.append(fixint(index))
        identifier = draw(one_of(candidates))
    value = draw(st.one_of(st.just(NIL), empty_maps))
    return mapping((identifier, value), header=draw(map_headers))


@st.composite
def unit_frames(draw) -> tuple[str, bytes]:
    """A valid frame naming an operation without parameters, and that operation's name."""
    name = draw(unit_names)
    values = {"id": draw(ids), "graph": draw(texts), "auth_token": draw(texts), "agent_id": draw(agent_ids)}
    entries = [(draw(key(field)), values[field]) for field, _ in ENVELOPE]
    entries.append((draw(key("method")), draw(tags(name))))
    if draw(st.booleans()):
        entries.append((draw(key("params")), NIL))
    entries = draw(st.permutations(entries))
    header = draw(map_headers)
    trailing = draw(st.one_of(st.just(b""), st.binary(min_size=1, max_size=32)))
    return name, header(len(entries)) + b"".join(k + v for k, v in entries) + trailing


def rewrap(body: bytes) -> bytes:
    """A frame holding the default envelope and the entries of the method body `body`."""
    assert 0x80 <= body[0] <= 0x8F, body
    count = body[0] & 0x0F
    envelope = b"".join(fixstr(name) + value for name, value in ENVELOPE)
    return map_header(4 + count) + envelope + body[1:]


def check_outcome(frame: bytes) -> bytes | None:
    """Call the function; a result must be a well-formed body, a failure a ValueError."""
    try:
        body = _canonical_request_body(frame)
    except ValueError as error:
        assert len(error.args) == 1
        message = error.args[0]
        assert isinstance(message, str)
        assert message.startswith(PREFIX) or message == REENCODE_FAILURE, message
        return None
    assert type(body) is bytes
    decoded = msgpack.unpackb(body, strict_map_key=False)
    assert isinstance(decoded, dict)
    assert decoded["method"] in METHOD_NAMES
    assert set(decoded) <= {"method", "params"}
    assert list(decoded)[0] == "method"
    assert _canonical_request_body(rewrap(body)) == body
    return body


# --- properties ------------------------------------------------------------------------------

@SETTINGS
@given(unit_frames())
def test_accepted_spellings_give_the_canonical_fixed_point(case):
    name, frame = case
    body = _canonical_request_body(frame)
    assert body == canonical_body(name)
    assert _canonical_request_body(rewrap(body)) == body


@SETTINGS
@given(st.binary(max_size=256))
def test_arbitrary_bytes_give_bytes_or_value_error(data):
    check_outcome(data)


@st.composite
def mutated_frames(draw) -> bytes:
    """A valid frame with a few bytes replaced, inserted or removed, or cut short."""
    _, frame = draw(unit_frames())
    data = bytearray(frame)
    for _ in range(draw(st.integers(1, 4))):
        position = draw(st.integers(0, len(data)))
        action = draw(st.sampled_from(["replace", "insert", "delete", "cut"]))
        byte = draw(st.integers(0, 255))
        if action == "replace" and position < len(data):
            data[position] = byte
        elif action == "insert":
            data.insert(position, byte)
        elif action == "delete" and position < len(data):
            del data[position]
        elif action == "cut":
            del data[position:]
    return bytes(data)


@SETTINGS
@given(mutated_frames())
def test_damaged_frames_give_bytes_or_value_error(frame):
    check_outcome(frame)


scalars = st.one_of(
    st.none(),
    st.booleans(),
    st.integers(-(2**63), 2**64 - 1),
    st.floats(),
    st.text(max_size=20),
    st.binary(max_size=20),
    st.sampled_from(METHOD_NAMES),
)
values = st.recursive(
    scalars,
    lambda inner: st.one_of(
        st.lists(inner, max_size=4),
        st.dictionaries(
            st.one_of(st.sampled_from(METHOD_NAMES), st.integers(0, 500), st.text(max_size=8)), inner, max_size=3
        ),
    ),
    max_leaves=12,
)
names = st.one_of(st.sampled_from(UNIT_OPERATIONS), st.sampled_from(METHOD_NAMES))
method_values = st.one_of(
    names,
    st.builds(lambda n, v: {n: v}, st.one_of(names, st.integers(0, 500)), st.sampled_from([None, {}])),
)


def mostly(usual: st.SearchStrategy, other: st.SearchStrategy = values) -> st.SearchStrategy:
    """`usual` nine times in ten, else any value."""
    return st.integers(0, 9).flatmap(lambda roll: usual if roll else other)


ABSENT = object()


def sometimes(strategy: st.SearchStrategy) -> st.SearchStrategy:
    """A value one time in eight, else ABSENT."""
    return st.integers(0, 7).flatmap(lambda roll: strategy if roll == 0 else st.just(ABSENT))


# Each envelope key usually present with a value of its kind, the others rare: frames near the
# valid ones, so that the decoder is driven past the envelope.
FRAME_FIELDS = {
    "id": mostly(st.integers(0, 2**64 - 1)),
    "graph": mostly(st.text(max_size=8)),
    "auth_token": mostly(st.text(max_size=8)),
    "agent_id": mostly(st.one_of(st.none(), st.text(max_size=8))),
    "method": mostly(method_values),
    "params": sometimes(st.one_of(st.none(), values)),
    "trace": sometimes(values),
    7: sometimes(values),
    b"method": sometimes(method_values),
}


@st.composite
def frame_maps(draw) -> dict:
    fields = list(FRAME_FIELDS.items())
    if draw(st.booleans()):
        fields = draw(st.permutations(fields))
    frame_map = {}
    for name, strategy in fields:
        value = draw(strategy)
        if value is not ABSENT and draw(st.integers(0, 19)):
            frame_map[name] = value
    return frame_map


@SETTINGS
@given(frame_maps(), st.binary(max_size=8))
def test_structured_frames_give_bytes_or_value_error(frame_map, trailing):
    check_outcome(msgpack.packb(frame_map, use_bin_type=True) + trailing)
