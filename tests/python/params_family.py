"""The reading rule of operations whose params are one flat record, as checks run per operation.

Such an operation reads its params from a map only. A key names a field by its name (str or bin,
matched case-sensitively) or by its index in declaration order (fixint, uint 8 or uint 64); any
other key kind is no field identifier, an unknown name or an index past the end is refused
naming the declared fields, and a repeated key is refused before its value is read. A missing
required key is reported in declaration order, a missing optional one takes its default, and the
canonical body writes every field in declaration order.

An operation family describes each of its field kinds by a sample (an input spelling and the
canonical form it is written back as) and the canonical value an optional kind takes when left
out; the checks spell their frames from these, so one set of checks serves every family.
"""

from __future__ import annotations

from dataclasses import dataclass, field
from typing import Callable, Collection, Mapping, NamedTuple, Sequence

import msgpack
from hypothesis import strategies as st

from orvane.numeric import _canonical_request_body
from request_frames import (
    FALSE, METHOD_INDEX, NIL, TRUE, array, as_frame, bin8, f64, fixarray, fixint, fixmap, fixstr,
    i8, mapping, negfixint, request, text, u8, u16, u32, u64, canonical_params, field_list,
    method_expecting, params_body, params_error, params_map,
)


# --- describing an operation -----------------------------------------------------------------

class Field(NamedTuple):
    name: str
    kind: str
    required: bool = True


def req(name: str, kind: str) -> Field:
    """A field whose key must be present."""
    return Field(name, kind, True)


def opt(name: str, kind: str) -> Field:
    """A field whose key may be left out; it then takes its kind's default."""
    return Field(name, kind, False)


LEFT_OUT = None
"""The default of an optional kind whose absent field is left out of the canonical body."""


@dataclass(frozen=True)
class Operation:
    name: str
    index: int
    fields: tuple[Field, ...]

    @property
    def names(self) -> tuple[str, ...]:
        return tuple(f.name for f in self.fields)


def op_id(op: Operation) -> str:
    """The test id of a case parametrised by operation."""
    return op.name


KEY_FORMS = ("str", "bin", "fixint", "uint8", "uint64", "mixed")


def key_forms(op: Operation) -> dict[str, list[bytes]]:
    """The params keys of `op` in every accepted form, in declaration order."""
    n = len(op.fields)
    return {
        "str": [text(name) for name in op.names],
        "bin": [bin8(name) for name in op.names],
        "fixint": [fixint(i) for i in range(n)],
        "uint8": [u8(i) for i in range(n)],
        "uint64": [u64(i) for i in range(n)],
        "mixed": [(text, bin8, fixint, u8, u64)[i % 5](op.names[i] if i % 5 < 2 else i)
                  for i in range(n)],
    }


# Key kinds that never identify a field, with how the refusal shows them.
OTHER_KEY_KINDS = (
    (u16(0), "integer `0`"),
    (u32(0), "integer `0`"),
    (negfixint(-1), "integer `-1`"),
    (i8(0), "integer `0`"),
    (f64(0.0), "floating point `0.0`"),
    (FALSE, "boolean `false`"),
    (NIL, "unit value"),
    (fixarray(0), "sequence"),
    (fixmap(0), "map"),
)
OTHER_KEY_KIND_IDS = ("uint16", "uint32", "negative", "int8", "float", "bool", "nil", "array", "map")


def fixext() -> bytes:
    return b"\xd4\x01\x00"  # an extension value that no field reads


# --- the checks ------------------------------------------------------------------------------

@dataclass(frozen=True)
class Family:
    """The field kinds of an operation family, and the checks of the reading rule over them."""

    # kind -> (field name -> (an input spelling, its canonical form)); texts may differ by field
    # so that a value written under the wrong field shows.
    sample: Mapping[str, Callable[[str], tuple[bytes, bytes]]]
    # kind -> the canonical value an optional field of that kind takes when left out (LEFT_OUT:
    # the field is left out of the body too).
    default: Mapping[str, bytes | None] = field(default_factory=dict)
    # Kinds read as a string only.
    texts: frozenset[str] = frozenset()
    # Kinds read as a string or nil; nil is written back as nil.
    nullable_texts: frozenset[str] = frozenset()
    # The unknown key the unknown-field check sends, and the other spelling of a field name it
    # sends to show that names are matched case-sensitively.
    unknown_name: str = "labels"
    other_case: Callable[[str], str] = str.capitalize

    def inputs(self, op: Operation) -> list[bytes]:
        """The sample input of every field of `op`, in declaration order."""
        return [self.sample[f.kind](f.name)[0] for f in op.fields]

    def written(self, op: Operation) -> list[tuple[str, bytes]]:
        """Every field of `op` with the canonical form of its sample, in declaration order."""
        return [(f.name, self.sample[f.kind](f.name)[1]) for f in op.fields]

    def body(self, op: Operation) -> bytes:
        """The canonical body of `op` with every field given its sample."""
        return canonical_params(op.name, *self.written(op))

    # -- one check per rule --

    @staticmethod
    def check_index(op: Operation) -> None:
        assert METHOD_INDEX[op.name] == op.index

    def check_key_form(self, op: Operation, form: str) -> None:
        """Keys all in one form, forwards and backwards, give the same canonical body."""
        entries = list(zip(key_forms(op)[form], self.inputs(op)))
        assert params_body(op.name, mapping(*entries)) == self.body(op)
        assert params_body(op.name, mapping(*reversed(entries))) == self.body(op)

    def check_params_of_another_kind(self, op: Operation) -> None:
        """Params are a map: the sequence form of the record and every other kind are refused."""
        cases = [
            (array(*self.inputs(op)), "sequence"),
            (NIL, "unit value"),
            (TRUE, "boolean `true`"),
            (fixstr("v"), 'string "v"'),
            (bin8(b"v"), "byte array"),
            (negfixint(-1), "integer `-1`"),
        ]
        for given, found in cases:
            assert params_error(op.name, given) == \
                f"invalid type: {found}, expected {method_expecting(op.name)}"

    def check_unknown_key(self, op: Operation) -> None:
        """An unknown key is refused naming the declared fields."""
        expected = field_list(op.names)
        given = params_map(*zip(op.names, self.inputs(op)), (self.unknown_name, NIL))
        assert params_error(op.name, given) == f"unknown field `{self.unknown_name}`, expected {expected}"
        # Names are matched case-sensitively; a bin key is shown decoded, invalid bytes replaced.
        first = op.names[0]
        other = self.other_case(first)
        assert params_error(op.name, params_map((other, NIL))) == f"unknown field `{other}`, expected {expected}"
        assert params_error(op.name, mapping((bin8(first.encode() + b"\xff"), NIL))) == \
            f"unknown field `{first}\ufffd`, expected {expected}"

    @staticmethod
    def check_index_past_the_end(op: Operation) -> None:
        n = len(op.fields)
        for key, shown in ((fixint(n), n), (u8(n), n), (u64(n), n), (u64(2**64 - 1), 2**64 - 1)):
            assert params_error(op.name, mapping((key, NIL))) == \
                f"invalid value: integer `{shown}`, expected field index 0 <= i < {n}"

    @staticmethod
    def check_other_key_kind(op: Operation, key: bytes, found: str) -> None:
        assert params_error(op.name, mapping((key, fixstr("v")))) == \
            f"invalid type: {found}, expected field identifier"

    def check_absent_keys(self, op: Operation) -> None:
        """Each key left out in turn: a required one is reported, an optional one defaulted."""
        entries = list(zip(op.names, self.inputs(op)))
        written = self.written(op)
        for left_out, f in enumerate(op.fields):
            rest = entries[:left_out] + entries[left_out + 1:]
            if f.required:
                assert params_error(op.name, params_map(*rest)) == f"missing field `{f.name}`"
            else:
                default = self.default[f.kind]
                filled = [] if default is LEFT_OUT else [(f.name, default)]
                defaulted = written[:left_out] + filled + written[left_out + 1:]
                assert params_body(op.name, params_map(*rest)) == canonical_params(op.name, *defaulted)
        # With every key missing, the first required field is named; with none required, the empty
        # map is whole and every field takes its default.
        required = [f.name for f in op.fields if f.required]
        if required:
            assert params_error(op.name, fixmap(0)) == f"missing field `{required[0]}`"
        else:
            defaults = [(f.name, self.default[f.kind]) for f in op.fields if self.default[f.kind] is not LEFT_OUT]
            assert params_body(op.name, fixmap(0)) == canonical_params(op.name, *defaults)

    def check_repeated_key(self, op: Operation) -> None:
        """A repeated key is refused before its value is read, whichever forms the keys take."""
        entries = list(zip(op.names, self.inputs(op)))
        for position, name in enumerate(op.names):
            expected = f"duplicate field `{name}`"
            # The repeated value is not read: an unreadable one does not change the message.
            for unread in (fixext(), TRUE):
                assert params_error(op.name, params_map(*entries, (name, unread))) == expected
            # By name, then by index; and by index, then as a bin name.
            assert params_error(op.name, params_map(*entries, (fixint(position), NIL))) == expected
            keyed = mapping((fixint(position), entries[position][1]), (bin8(name), NIL))
            assert params_error(op.name, keyed) == expected

    def check_texts(self, op: Operation) -> None:
        """Text fields take a str or a bin of UTF-8, carried verbatim; nil only where nullable."""
        values = dict(zip(op.names, self.inputs(op)))
        written = self.written(op)

        def given_with(name: str, value: bytes) -> bytes:
            return params_map(*{**values, name: value}.items())

        def written_with(name: str, value: bytes) -> bytes:
            return canonical_params(op.name, *((f, value if f == name else v) for f, v in written))

        for f in op.fields:
            if f.kind not in self.texts | self.nullable_texts:
                continue
            cases = [
                (bin8(b"a\xffb"), "invalid value: byte array, expected a string"),
                (fixint(7), "invalid type: integer `7`, expected a string"),
                (array(fixstr("a")), "invalid type: sequence, expected a string"),
            ]
            if f.kind in self.texts:
                cases.append((NIL, "invalid type: unit value, expected a string"))
            else:
                assert params_body(op.name, given_with(f.name, NIL)) == written_with(f.name, NIL)
            for value, expected in cases:
                assert params_error(op.name, given_with(f.name, value)) == expected
            # Any text is carried verbatim: empty, long, or beyond ASCII.
            for content in ("", "x" * 300, "Grüße ✓ \u0000 end"):
                given = given_with(f.name, text(content) if content else bin8(b""))
                assert params_body(op.name, given) == written_with(f.name, text(content))


class FamilyRules:
    """The checks above as tests, run for every operation of a family: a test module subclasses
    this as `TestFamilyRules` and sets `family` and `operations`."""

    family: Family
    operations: tuple[Operation, ...] = ()

    def pytest_generate_tests(self, metafunc) -> None:
        if "form" in metafunc.fixturenames:
            metafunc.parametrize("form", KEY_FORMS)
        if "key" in metafunc.fixturenames:
            metafunc.parametrize(("key", "found"), OTHER_KEY_KINDS, ids=OTHER_KEY_KIND_IDS)
        metafunc.parametrize("op", self.operations, ids=op_id)

    def test_operation_index(self, op):
        self.family.check_index(op)

    def test_every_key_form_gives_the_canonical_body(self, op, form):
        self.family.check_key_form(op, form)

    def test_params_of_another_kind_are_refused(self, op):
        self.family.check_params_of_another_kind(op)

    def test_unknown_key_names_the_declared_fields(self, op):
        self.family.check_unknown_key(op)

    def test_field_index_past_the_end(self, op):
        self.family.check_index_past_the_end(op)

    def test_other_key_kinds_are_not_field_identifiers(self, op, key, found):
        self.family.check_other_key_kind(op, key, found)

    def test_absent_keys_are_reported_or_defaulted_in_declaration_order(self, op):
        self.family.check_absent_keys(op)

    def test_a_repeated_key_is_refused_before_its_value(self, op):
        self.family.check_repeated_key(op)

    def test_texts_are_checked_by_kind(self, op):
        self.family.check_texts(op)


# --- the canonical fixed point over drawn params ---------------------------------------------

@st.composite
def typed_params(draw, operations: Sequence[Operation], strategy: Mapping, *, all_fields: bool = False,
                 shuffled: bool = False) -> tuple[Operation, dict]:
    """An operation of `operations` and params values drawn by field kind from `strategy`: every
    required field, and each optional one sometimes (every field with `all_fields`); with
    `shuffled` the keys come in any order, else in declaration order."""
    op = draw(st.sampled_from(operations))
    items = [(f.name, draw(strategy[f.kind])) for f in op.fields
             if all_fields or f.required or draw(st.booleans())]
    if shuffled:
        items = draw(st.permutations(items))
    return op, dict(items)


def written_params(op: Operation, values: Mapping, *, left_out: Collection[str] = (),
                   strict_map_key: bool = True) -> dict:
    """The params the canonical body writes for `op` given `values`, once that body is checked:
    fed back as a frame it gives the same bytes, it keeps the method name, and it writes every
    field in declaration order (but a field of a `left_out` kind sent as nil or not at all)."""
    frame = request(text(op.name), ("params", msgpack.packb(dict(values), use_bin_type=True)))
    out = _canonical_request_body(frame)
    assert _canonical_request_body(as_frame(out)) == out
    decoded = msgpack.unpackb(out, raw=False, strict_map_key=strict_map_key)
    assert list(decoded) == ["method", "params"]
    assert decoded["method"] == op.name
    written = decoded["params"]
    assert list(written) == [f.name for f in op.fields
                             if not (f.kind in left_out and values.get(f.name) is None)]
    return written
