"""Properties of the graph operations' canonical bodies over generated requests.

A generated request is a graph operation with random field values of the right kinds, each
value in a random accepted form (text as str or bin of any width; byte payloads as bin, str or
an array of integers in any encoding; integers in any encoding that holds them; floats as
float 64, float 32 or integers; GraphType by name or as a one-entry map), keyed by name (str or
bin) or by index (positive fixint, uint 8, uint 64), in random order, inside a frame whose
entries also come in random order. For every such request:

- the body is the record in canonical form, as built here from the values alone, and the same
  as the body of the frame that spells the record with the canonical key and value forms;
- the body is a fixed point: put back into a frame (the four envelope entries prepended to the
  body's map) it gives the same bytes;
- leaving fields out reports the first required one missing in declaration order; naming a
  field a second time reports it as a duplicate; a key by a name that is no field reports it
  with the operation's field list.
"""

from __future__ import annotations

import math
import struct
from dataclasses import dataclass

from hypothesis import HealthCheck, given, settings
from hypothesis import strategies as st

from orvane.numeric import _canonical_request_body
from request_frames import (
    ENVELOPE, NIL, array16, array32, bin8, bin16, bin32, decode_error, f32, f64, fixarray, fixext1,
    fixint, fixmap, fixstr, map16, map32, mapping, str8, str16, str32, text, u8, u64, field_list,
)
from graph_operations import (
    BOOL, BYTES, CURSOR, F64, GRAPH_TYPE, GRAPH_TYPES, OPERATION_NAMES, OPERATIONS, OPT_TEXT,
    OPTIONAL_KINDS, PAIRS, TEXT, TEXTS, U32, U32_MAX, U64, U64_MAX, USIZE, canonical_body,
    canonical_entries, integer_forms,
)

SETTINGS = settings(max_examples=300, deadline=None, suppress_health_check=[HealthCheck.too_slow])


# --- value forms -----------------------------------------------------------------------------

def text_forms(raw: bytes) -> list:
    forms = [text, str16, str32, bin16, bin32]
    if len(raw) <= 0xFF:
        forms += [str8, bin8]
    return forms


@st.composite
def spelled_text(draw, value: str) -> bytes:
    raw = value.encode()
    return draw(st.sampled_from(text_forms(raw)))(raw)


@st.composite
def spelled_integer(draw, value: int) -> bytes:
    return draw(st.sampled_from(sorted(integer_forms(value).values())))


@st.composite
def array_header(draw, count: int) -> bytes:
    forms = [array16, array32] + ([fixarray] if count < 16 else [])
    return draw(st.sampled_from(forms))(count)


@st.composite
def map_header(draw, count: int) -> bytes:
    forms = [map16, map32] + ([fixmap] if count < 16 else [])
    return draw(st.sampled_from(forms))(count)


TEXTS_DRAWN = st.text(max_size=40)


@st.composite
def text_values(draw):
    value = draw(TEXTS_DRAWN)
    return value, draw(spelled_text(value))


@st.composite
def optional_text_values(draw):
    """None stands for an absent value: the key left out (encoded None) or nil."""
    value = draw(st.none() | TEXTS_DRAWN)
    if value is None:
        return None, draw(st.sampled_from([None, NIL]))
    return value, draw(spelled_text(value))


@st.composite
def byte_values(draw):
    value = draw(st.binary(max_size=300))
    form = draw(st.sampled_from(["bin", "str", "integers"]))
    if form == "bin":
        encode = draw(st.sampled_from([bin16, bin32] + ([bin8] if len(value) <= 0xFF else [])))
    elif form == "str":
        encode = draw(st.sampled_from([str16, str32] + ([str8] if len(value) <= 0xFF else [])
                                      + ([fixstr] if len(value) <= 31 else [])))
    else:
        items = [draw(spelled_integer(byte)) for byte in value]
        return value, draw(array_header(len(value))) + b"".join(items)
    return value, encode(value)


@st.composite
def text_list_values(draw):
    value = draw(st.lists(TEXTS_DRAWN, max_size=6))
    items = [draw(spelled_text(item)) for item in value]
    return value, draw(array_header(len(value))) + b"".join(items)


def unsigned_values(bound: int):
    @st.composite
    def values(draw):
        value = draw(st.integers(0, 300) | st.integers(0, bound) | st.sampled_from([0, bound]))
        return value, draw(spelled_integer(value))
    return values()


def float32_form(value: float) -> bytes | None:
    if math.isnan(value):
        return None
    try:
        narrowed = struct.unpack(">f", struct.pack(">f", value))[0]
    except OverflowError:
        return None
    return f32(value) if narrowed == value else None


@st.composite
def float_values(draw):
    """A double and one of its accepted spellings; integers read as the nearest double."""
    if draw(st.booleans()):
        number = draw(st.integers(-2**63, U64_MAX))
        return float(number), draw(spelled_integer(number))
    value = draw(st.floats(allow_nan=True, allow_infinity=True) | st.floats(width=32))
    forms = [f64(value)]
    if (narrow := float32_form(value)) is not None:
        forms.append(narrow)
    negative_zero = value == 0 and math.copysign(1.0, value) < 0
    if math.isfinite(value) and value.is_integer() and not negative_zero \
            and -2**63 <= int(value) <= U64_MAX:
        forms.extend(integer_forms(int(value)).values())
    return value, draw(st.sampled_from(forms))


@st.composite
def boolean_values(draw):
    value = draw(st.booleans())
    return value, (b"\xc3" if value else b"\xc2")


@st.composite
def graph_type_values(draw):
    index = draw(st.integers(0, len(GRAPH_TYPES) - 1))
    variant = GRAPH_TYPES[index]
    if draw(st.booleans()):
        raw = variant.encode()
        return variant, draw(st.sampled_from([text, str8, str16, str32]))(raw)
    key = draw(st.sampled_from([
        fixstr(variant), str8(variant), bin8(variant), bin32(variant),
        fixint(index), u8(index), u64(index),
    ]))
    payload = draw(st.sampled_from([NIL, fixmap(0), map16(0), map32(0)]))
    return variant, draw(map_header(1)) + key + payload


@st.composite
def cursor_values(draw):
    if draw(st.booleans()):
        return None, draw(st.sampled_from([None, NIL]))
    source, target = draw(TEXTS_DRAWN), draw(TEXTS_DRAWN)
    position = draw(st.integers(0, U32_MAX))
    encoded = (draw(array_header(3)) + draw(spelled_text(source)) + draw(spelled_text(target))
               + draw(spelled_integer(position)))
    return (source, target, position), encoded


@st.composite
def pair_list_values(draw):
    pairs = draw(st.lists(st.tuples(TEXTS_DRAWN, TEXTS_DRAWN), max_size=5))
    encoded = draw(array_header(len(pairs)))
    for first, second in pairs:
        encoded += draw(array_header(2)) + draw(spelled_text(first)) + draw(spelled_text(second))
    return pairs, encoded


VALUES = {
    TEXT: text_values(),
    OPT_TEXT: optional_text_values(),
    BYTES: byte_values(),
    TEXTS: text_list_values(),
    U32: unsigned_values(U32_MAX),
    U64: unsigned_values(U64_MAX),
    USIZE: unsigned_values(U64_MAX),
    F64: float_values(),
    BOOL: boolean_values(),
    GRAPH_TYPE: graph_type_values(),
    CURSOR: cursor_values(),
    PAIRS: pair_list_values(),
}


# --- requests --------------------------------------------------------------------------------

@st.composite
def field_key(draw, field: str, index: int) -> bytes:
    return draw(st.sampled_from([
        fixstr(field), str8(field), str16(field), bin8(field), bin16(field), bin32(field),
        fixint(index), u8(index), u64(index),
    ]))


@dataclass
class GraphRequest:
    name: str
    values: dict
    entries: list[tuple[bytes, bytes]]  # the params entries as sent, key and value encoded

    def params(self, header: bytes | None = None) -> bytes:
        return (header or map32(len(self.entries))) + b"".join(k + v for k, v in self.entries)


@st.composite
def graph_requests(draw, names=st.sampled_from(OPERATION_NAMES)):
    name = draw(names)
    values, entries = {}, []
    for index, (field, kind) in enumerate(OPERATIONS[name].fields):
        value, encoded = draw(VALUES[kind])
        values[field] = value
        if encoded is not None:
            entries.append((draw(field_key(field, index)), encoded))
    return GraphRequest(name, values, draw(st.permutations(entries)))


@st.composite
def frames(draw, name: str, params: bytes) -> bytes:
    """A frame holding the envelope, the tag of `name` and `params`, entries in random order."""
    tag = draw(st.sampled_from([
        text(name), str8(name),
        fixmap(1) + text(name) + NIL,
        fixmap(1) + bin8(name) + fixmap(0),
        fixmap(1) + u64(OPERATIONS[name].index) + NIL,
    ]))
    entries = [(text(key), value) for key, value in ENVELOPE]
    entries.append((draw(st.sampled_from([fixstr("method"), bin8("method")])), tag))
    entries.append((draw(st.sampled_from([fixstr("params"), bin8("params")])), params))
    entries = draw(st.permutations(entries))
    return draw(map_header(len(entries))) + b"".join(k + v for k, v in entries)


def canonical_frame(name: str, values: dict) -> bytes:
    """The record spelled with the canonical key and value forms, in declaration order."""
    params = mapping(*canonical_entries(name, values))
    return mapping(*[(text(key), value) for key, value in ENVELOPE],
                   (fixstr("method"), text(name)), (fixstr("params"), params))


def rewrapped(body: bytes) -> bytes:
    """The body's map with the four envelope entries prepended: a request frame again."""
    assert body[0] == 0x82, body[:1]
    envelope = b"".join(text(key) + value for key, value in ENVELOPE)
    return fixmap(2 + len(ENVELOPE)) + envelope + body[1:]


# --- properties ------------------------------------------------------------------------------

@SETTINGS
@given(st.data())
def test_body_is_the_record_in_canonical_form(data):
    request = data.draw(graph_requests())
    params = request.params(data.draw(map_header(len(request.entries))))
    body = _canonical_request_body(data.draw(frames(request.name, params)))
    assert body == canonical_body(request.name, request.values)
    assert body == _canonical_request_body(canonical_frame(request.name, request.values))


@SETTINGS
@given(st.data())
def test_body_read_again_is_a_fixed_point(data):
    request = data.draw(graph_requests())
    body = _canonical_request_body(data.draw(frames(request.name, request.params())))
    assert _canonical_request_body(rewrapped(body)) == body


@SETTINGS
@given(st.data())
def test_left_out_fields_report_the_first_required_one(data):
    request = data.draw(graph_requests())
    operation = OPERATIONS[request.name]
    left_out = data.draw(st.sets(st.sampled_from(operation.names), min_size=1))
    entries = [(key, value) for key, value in request.entries
               if field_of(request.name, key) not in left_out]
    frame = data.draw(frames(request.name, mapping(*entries)))
    required = [f for f, kind in operation.fields if f in left_out and kind not in OPTIONAL_KINDS]
    if required:
        assert decode_error(frame) == f"missing field `{required[0]}`"
    else:
        values = dict(request.values, **{field: None for field in left_out})
        assert _canonical_request_body(frame) == canonical_body(request.name, values)


@SETTINGS
@given(st.data())
def test_a_field_named_again_is_a_duplicate(data):
    request = data.draw(graph_requests())
    position = data.draw(st.integers(0, len(request.entries) - 1))
    field = field_of(request.name, request.entries[position][0])
    index = OPERATIONS[request.name].names.index(field)
    key = data.draw(field_key(field, index))
    # The second value is never read: it may be of a kind that no field takes.
    value = data.draw(st.sampled_from([fixext1(3), NIL, request.entries[position][1]]))
    insert_at = data.draw(st.integers(position + 1, len(request.entries)))
    entries = request.entries[:insert_at] + [(key, value)] + request.entries[insert_at:]
    frame = data.draw(frames(request.name, mapping(*entries)))
    assert decode_error(frame) == f"duplicate field `{field}`"


# A name with a NUL character is its own case in test_graph_request_errors.py.
UNKNOWN_NAMES = st.text(min_size=0, max_size=20).filter(lambda name: "\x00" not in name)


@SETTINGS
@given(st.data())
def test_a_name_that_is_no_field_is_reported_with_the_field_list(data):
    request = data.draw(graph_requests())
    operation = OPERATIONS[request.name]
    name = data.draw(UNKNOWN_NAMES.filter(lambda n: n not in operation.names))
    raw = name.encode()
    key = data.draw(st.sampled_from(text_forms(raw)))(raw)
    insert_at = data.draw(st.integers(0, len(request.entries)))
    entries = request.entries[:insert_at] + [(key, fixext1(1))] + request.entries[insert_at:]
    frame = data.draw(frames(request.name, mapping(*entries)))
    assert decode_error(frame) == f"unknown field `{name}`, expected {field_list(operation.names)}"


def field_of(name: str, key: bytes) -> str:
    """The field a generated key names (the generator spells only valid keys)."""
    operation = OPERATIONS[name]
    for index, field in enumerate(operation.names):
        if key in (fixstr(field), str8(field), str16(field), bin8(field), bin16(field), bin32(field),
                   fixint(index), u8(index), u64(index)):
            return field
    raise AssertionError(f"not a key of {name}: {key!r}")
