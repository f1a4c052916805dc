"""Query plans carried whole by a request: the `plan` parameter of `TxnUnifiedQuery`.

A plan's operators are read in any accepted spelling (map or sequence bodies; keys by name as str
or bin, or by position as positive fixint, uint 8 or uint 64; keys that name no field; the
operator named by its index) and written back in one form: the operator's name, then a map of
every field in declaration order. The tests check documented operator bytes inside a whole
request, that a failure deep inside a plan reaches the caller unchanged, and, over generated
plans, that each spelling gives the expected body and that the body reads back to itself.
"""

from __future__ import annotations

import pytest
from hypothesis import HealthCheck, given, settings
from hypothesis import strategies as st

from orvane.numeric import _canonical_request_body
from request_frames import (
    as_frame, FALSE, NIL, TRUE, array, bin8, decode_error, f32, f64, fixarray, fixint, fixmap,
    fixstr, i64, i8, integer_forms, mapping, request, str8, text, u16, u32, u64, u8,
)

OPS = (
    "Scan", "ScanAll", "Filter", "Traverse", "Expand", "Propagate", "Rank", "RankEmbed",
    "RankNodeDistance", "RankMentions", "RankMmr", "RankText", "FuseRrf", "Reason", "SparqlBgp",
    "ValidateShape", "Udf", "ForeignScan", "AsOf", "Window", "WindowAgg", "Foreign", "SpatialScan",
    "Reproject", "SpatialOp", "TensorScan", "TensorOp", "Cep", "SensorFuse", "SensorAlign", "TsScan",
    "Derive", "Skill", "Motif", "Events", "Probabilistic", "EvidenceFor", "Contradicts",
    "SupportedBy", "BeliefAsOf", "SourceReliability", "ConfidenceOp", "ExplainBelief", "Attribute",
    "DecisionScan", "Limit", "Project",
)
OP_INDEX = {name: k for k, name in enumerate(OPS)}


def plan_frame(plan: bytes) -> bytes:
    params = mapping((fixstr("txn_id"), fixstr("t1")), (fixstr("plan"), plan))
    return request(fixstr("TxnUnifiedQuery"), ("params", params))


def plan_body(plan: bytes) -> bytes:
    """The canonical body of a `TxnUnifiedQuery` whose plan is written as `plan`."""
    return (fixmap(2) + fixstr("method") + fixstr("TxnUnifiedQuery") + fixstr("params") + fixmap(2)
            + fixstr("txn_id") + fixstr("t1") + fixstr("plan") + plan)


def ops_plan(*ops: bytes) -> bytes:
    return fixmap(1) + fixstr("ops") + array(*ops)


def op(name: str, body: bytes) -> bytes:
    return fixmap(1) + fixstr(name) + body


def record(*fields: tuple[str, bytes]) -> bytes:
    return mapping(*((text(key), value) for key, value in fields))


# --- documented operators inside a request ---------------------------------------------------

AS_OF = bytes.fromhex("81 a4") + b"AsOf" + bytes.fromhex("82 a2") + b"ts" + bytes.fromhex(
    "cb 3f f8 00 00 00 00 00 00 a4") + b"axis" + bytes.fromhex("a5") + b"Valid"
EXPAND = (bytes.fromhex("81 a6") + b"Expand" + bytes.fromhex("85 a3") + b"rel" + bytes.fromhex("c0 a3") + b"dir"
          + bytes.fromhex("a2") + b"In" + bytes.fromhex("a3") + b"min" + bytes.fromhex("01 a3") + b"max"
          + bytes.fromhex("03 aa") + b"edge_preds" + bytes.fromhex("90"))
MOTIF = (bytes.fromhex("81 a5") + b"Motif" + bytes.fromhex("81 a4") + b"spec" + bytes.fromhex("84 a7") + b"channel"
         + bytes.fromhex("a1 63 a6") + b"search" + bytes.fromhex("81 a5") + b"pairs" + bytes.fromhex("81 a6")
         + b"length" + bytes.fromhex("08 a3") + b"top" + bytes.fromhex("03 a4") + b"seed" + bytes.fromhex("00"))
RANK_MMR = (bytes.fromhex("81 a7") + b"RankMmr" + bytes.fromhex("82 a6") + b"lambda" + bytes.fromhex("ca 3f 00 00 00 a1")
            + b"k" + bytes.fromhex("0a"))
FUSE_RRF = (bytes.fromhex("81 a7") + b"FuseRrf" + bytes.fromhex("82 a8") + b"branches" + bytes.fromhex("90 a1") + b"k"
            + bytes.fromhex("ca 42 70 00 00"))
VALIDATE_SHAPE = (bytes.fromhex("81 ad") + b"ValidateShape" + bytes.fromhex("83 a5") + b"shape" + bytes.fromhex("a1")
                  + b"S" + bytes.fromhex("a6") + b"shapes" + bytes.fromhex("a1") + b"T" + bytes.fromhex("a4") + b"keep"
                  + bytes.fromhex("a9") + b"violating")
REASON = (bytes.fromhex("81 a6") + b"Reason" + bytes.fromhex("82 ac") + b"target_class" + bytes.fromhex("a1") + b"C"
          + bytes.fromhex("a8") + b"ontology" + bytes.fromhex("a0"))
WINDOW_AGG = (bytes.fromhex("81 a9") + b"WindowAgg" + bytes.fromhex("82 a4") + b"secs"
              + bytes.fromhex("cb 40 4e 00 00 00 00 00 00 a3") + b"agg" + bytes.fromhex("a3") + b"sum")

# Each documented operator, spelled otherwise: sequence bodies, index tags, position keys.
SPELLED = [
    (mapping((fixint(OP_INDEX["AsOf"]), array(f32(1.5), mapping((fixint(0), NIL))))), AS_OF),
    (op("Expand", array(NIL, mapping((bin8("In"), fixmap(0))), i8(1), u64(3), fixarray(0))), EXPAND),
    (op("Motif", array(array(bin8("c"), mapping((fixint(1), array(fixint(8)))), u8(3)))), MOTIF),
    (op("RankMmr", mapping((fixint(1), fixint(10)), (fixint(0), f64(0.5)))), RANK_MMR),
    (mapping((u8(OP_INDEX["FuseRrf"]), array(fixarray(0), fixint(60)))), FUSE_RRF),
    (op("ValidateShape", array(fixstr("S"), fixstr("T"), mapping((fixint(1), NIL)))), VALIDATE_SHAPE),
    (op("Reason", array(fixstr("C"))), REASON),
    (op("WindowAgg", mapping((fixint(1), fixstr("sum")), (fixint(0), fixint(60)), (fixstr("unit"), fixstr("s")))),
     WINDOW_AGG),
]


@pytest.mark.parametrize(("given_op", "written"), SPELLED)
def test_documented_operators_inside_a_request(given_op, written):
    out = _canonical_request_body(plan_frame(ops_plan(given_op)))
    assert out == plan_body(ops_plan(written))
    assert _canonical_request_body(as_frame(out)) == out


def test_a_plan_keeps_its_operators_in_order():
    given_ops = [given_op for given_op, _ in SPELLED]
    written = [w for _, w in SPELLED]
    # The plan in its sequence form, with its operators inside a branch of a fused ranking too.
    fuse = op("FuseRrf", array(array(array(*given_ops), fixarray(0)), fixint(1)))
    fuse_written = (fixmap(1) + fixstr("FuseRrf") + fixmap(2) + fixstr("branches")
                    + array(array(*written), fixarray(0)) + fixstr("k") + f32(1.0))
    out = _canonical_request_body(plan_frame(array(array(*given_ops, fuse))))
    assert out == plan_body(ops_plan(*written, fuse_written))


@pytest.mark.parametrize(("plan", "message"), [
    # The second operator fails; the third, which would fail otherwise, is never read.
    (ops_plan(op("ScanAll", fixmap(0)), fixint(5), op("Scan", fixarray(0))),
     "invalid type: integer `5`, expected string or map"),
    # A failure deep inside a branch passes through every level unchanged.
    (ops_plan(op("FuseRrf", array(array(array(op("Limit", array(b"\xff")))), fixint(1)))),
     "invalid value: integer `-1`, expected usize"),
    (ops_plan(op("Traverse", record(("rel", fixstr("r")), ("min", fixint(1))))), "missing field `max`"),
    (ops_plan(op("RankMentions", mapping((u16(1), NIL)))), "invalid type: integer `1`, expected field identifier"),
    (ops_plan(fixstr("RankMentions")), "invalid type: unit variant, expected struct variant"),
    (ops_plan(op("ForeignScan", record(("source", op("Named", array(fixstr("crm")))), ("join", NIL)))),
     "invalid type: unit value, expected a boolean"),
    (ops_plan(op("Reason", record(("target_class", fixstr("C")), ("ontology", NIL)))),
     "invalid type: unit value, expected a string"),
    (mapping((fixstr("ops"), fixarray(0)), (fixstr("ops"), fixint(1))), "duplicate field `ops`"),
])
def test_failures_inside_a_plan_reach_the_caller(plan, message):
    assert decode_error(plan_frame(plan)) == message


# --- generated plans -------------------------------------------------------------------------

# Each value strategy draws (input spelling, canonical bytes).

@st.composite
def texts(draw):
    raw = draw(st.text(max_size=12)).encode()
    forms = [text(raw), str8(raw), bin8(raw)]
    return draw(st.sampled_from(forms)), text(raw)


def smallest_uint(n: int) -> bytes:
    return fixint(n) if n < 2**7 else u8(n) if n < 2**8 else u16(n) if n < 2**16 \
        else u32(n) if n < 2**32 else u64(n)


@st.composite
def counts(draw):
    n = draw(st.integers(0, 2**64 - 1) | st.integers(0, 300))
    return draw(st.sampled_from(integer_forms(n))), smallest_uint(n)


@st.composite
def doubles(draw):
    if draw(st.booleans()):
        n = draw(st.integers(-2**31, 2**31))
        return (integer_forms(n)[0] if n >= 0 else i64(n)), f64(float(n))
    x = draw(st.floats(allow_nan=False))
    return f64(x), f64(x)


@st.composite
def singles(draw):
    x = draw(st.floats(width=32, allow_nan=False))
    return draw(st.sampled_from([f32(x), f64(x)])), f32(x)


@st.composite
def bools(draw):
    b = draw(st.booleans())
    return (TRUE if b else FALSE), (TRUE if b else FALSE)


def lists(element):
    @st.composite
    def draw_list(draw):
        items = draw(st.lists(element, max_size=3))
        return array(*(g for g, _ in items)), array(*(w for _, w in items))
    return draw_list()


def units(*names: str):
    """A unit enumeration: the name, or a one-entry map from the name or index to nil or {}."""
    @st.composite
    def draw_unit(draw):
        k = draw(st.integers(0, len(names) - 1))
        key = draw(st.sampled_from([fixstr(names[k]), bin8(names[k]), fixint(k), u8(k), u64(k)]))
        given_value = draw(st.sampled_from([
            fixstr(names[k]), mapping((key, NIL)), mapping((key, fixmap(0)))]))
        return given_value, fixstr(names[k])
    return draw_unit()


@st.composite
def optional(draw, inner):
    if draw(st.booleans()):
        return NIL, NIL
    return draw(inner)


@st.composite
def body(draw, fields, defaulted=()):
    """An operator body holding the drawn `fields` ((key, (given, written))) as a map or as a
    sequence. Trailing `defaulted` fields ((key, written default)) may be left out of either
    form; they are always written."""
    left_out = draw(st.integers(0, len(defaulted)))
    given_fields = list(fields) + [(key, (d, d)) for key, d in defaulted[:len(defaulted) - left_out]]
    written = mapping(*((text(key), w) for key, (_, w) in fields), *((text(key), d) for key, d in defaulted))
    if draw(st.booleans()):
        return array(*(g for _, (g, _) in given_fields)), written
    entries = []
    for position, (key, (given_value, _)) in enumerate(given_fields):
        key_forms = [text(key), bin8(key), fixint(position), u8(position), u64(position)]
        entries.append((draw(st.sampled_from(key_forms)), given_value))
    entries = draw(st.permutations(entries))
    if draw(st.booleans()):  # a key that names no field, with a value of any kind
        extra_key = draw(st.sampled_from([fixstr("note"), bin8("zz"), fixint(40), u64(2**64 - 1)]))
        entries.insert(draw(st.integers(0, len(entries))), (extra_key, array(NIL, fixmap(0))))
    return mapping(*entries), written


def tag(draw, name: str) -> bytes:
    k = OP_INDEX[name]
    return draw(st.sampled_from([fixstr(name), bin8(name), fixint(k), u8(k), u64(k)]))


@st.composite
def operator(draw, name, *fields, defaulted=()):
    drawn = [(key, draw(strategy)) for key, strategy in fields]
    given_body, written_body = draw(body(drawn, defaulted))
    return (mapping((tag(draw, name), given_body)),
            fixmap(1) + fixstr(name) + written_body)


NO_PREDS = st.just((fixarray(0), fixarray(0)))
MODELS = st.one_of(
    units("noisy_or"),
    st.builds(lambda s, seed: (mapping((fixstr("cascade"), array(s[0], seed[0]))),
                               fixmap(1) + fixstr("cascade") + record(("samples", s[1]), ("seed", seed[1]))),
              st.integers(0, 2**32 - 1).map(lambda n: (u64(n), smallest_uint(n))), counts()),
)

LEAVES = st.one_of(
    operator("Scan", ("label", texts())),
    operator("ScanAll"),
    operator("Limit", ("k", counts())),
    operator("Project", ("channels", lists(texts()))),
    operator("Traverse", ("rel", texts()), ("min", counts()), ("max", counts())),
    operator("Expand", ("rel", optional(texts())), ("dir", units("Out", "In", "Both")), ("min", counts()),
             ("max", counts()), ("edge_preds", NO_PREDS)),
    operator("Propagate", ("model", MODELS), ("rel", optional(texts())), ("dir", units("Out", "In", "Both")),
             ("edge_preds", NO_PREDS), ("hops", counts()), ("default_transmission", doubles())),
    operator("AsOf", ("ts", doubles()), ("axis", units("Valid", "Transaction"))),
    operator("Rank", ("query", lists(singles()))),
    operator("RankEmbed", ("text", texts())),
    operator("RankNodeDistance", ("center", texts())),
    operator("RankMentions"),
    operator("RankMmr", ("lambda", singles()), ("k", counts())),
    operator("RankText", ("query", texts())),
    operator("Reason", ("target_class", texts()), defaulted=(("ontology", fixstr("")),)),
    operator("SparqlBgp", ("query", texts()), ("var", texts())),
    operator("ValidateShape", ("shape", texts()), ("shapes", texts()), ("keep", units("conforming", "violating"))),
    operator("Udf", ("id", texts())),
    operator("Foreign", ("name", texts())),
    operator("ForeignScan", ("source", st.just((op("Named", array(fixstr("crm"))),
                                                 op("Named", record(("name", fixstr("crm"))))))),
             defaulted=(("join", FALSE),)),
    operator("Window", ("secs", doubles())),
    operator("WindowAgg", ("secs", doubles()), ("agg", texts())),
    operator("Events", ("channels", lists(texts()))),
    operator("Motif", ("spec", st.builds(
        lambda channel, top: (array(channel[0], mapping((fixstr("discord"), array(fixint(4)))), top[0]),
                              record(("channel", channel[1]),
                                     ("search", fixmap(1) + fixstr("discord") + record(("length", fixint(4)))),
                                     ("top", top[1]), ("seed", fixint(0)))),
        texts(), counts()))),
)


def fused(children):
    branches = lists(lists(children))
    return operator("FuseRrf", ("branches", branches), ("k", singles()))


OPERATORS = st.recursive(LEAVES, fused, max_leaves=12)


@settings(max_examples=400, deadline=None, suppress_health_check=[HealthCheck.too_slow])
@given(st.lists(OPERATORS, max_size=5), st.booleans())
def test_generated_plans_are_written_canonically_and_read_back(ops, sequence_form):
    given_ops = array(*(g for g, _ in ops))
    plan = array(given_ops) if sequence_form else mapping((fixstr("ops"), given_ops))
    out = _canonical_request_body(plan_frame(plan))
    assert out == plan_body(ops_plan(*(w for _, w in ops)))
    assert _canonical_request_body(as_frame(out)) == out

