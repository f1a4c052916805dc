"""Foreign sources, outbox targets and SQL-source rows on the request road.

`RegisterForeignSource` writes its `source` as a one-entry map from the variant's name to the
variant's record, every field present; `MutationOutbox` writes each operation's `target` tag first;
`SqlSourceBatch` reads its `rows` cell by cell, and every failure of a row or a cell is the
batch's own failure, text unchanged.
"""

from __future__ import annotations

import math

import pytest
from hypothesis import HealthCheck, given, settings
from hypothesis import strategies as st

from orvane.numeric import _canonical_request_body
from request_frames import Raw, as_frame, decode_error, enc, f64, params_frame, u16, u64
from sql_source_batches import BODY_PREFIX, batch_frame, cell, pack, params_of, reference, replaced

SETTINGS = settings(max_examples=150, deadline=None, suppress_health_check=[HealthCheck.too_slow])


# --- RegisterForeignSource -------------------------------------------------------------------

def register(source, name: str = "src") -> bytes:
    return _canonical_request_body(params_frame("RegisterForeignSource", enc({"name": name, "source": source})))


def registered(source, name: str = "src") -> bytes:
    """The canonical body for `source` given in its canonical spelling."""
    return pack({"method": "RegisterForeignSource", "params": {"name": name, "source": source}})


REGISTER_HEAD = "82 a6 6d 65 74 68 6f 64 b5" + " 52 65 67 69 73 74 65 72 46 6f 72 65 69 67 6e 53 6f 75 72 63 65" \
    " a6 70 61 72 61 6d 73 82 a4 6e 61 6d 65 a3 73 72 63 a6 73 6f 75 72 63 65"

FOREIGN_SOURCES = [
    # (id, source as sent, the bytes after the key "source")
    ("named", {"Named": {"name": "n"}}, "81 a5 4e 61 6d 65 64 81 a4 6e 61 6d 65 a1 6e"),
    ("named from an array", {"Named": ["n"]}, "81 a5 4e 61 6d 65 64 81 a4 6e 61 6d 65 a1 6e"),
    ("sql without score field or columns", {"Sql": {"dsn": "d", "query": "q", "id_field": "i"}},
     "81 a3 53 71 6c 85 a3 64 73 6e a1 64 a5 71 75 65 72 79 a1 71 a8 69 64 5f 66 69 65 6c 64 a1 69"
     " ab 73 63 6f 72 65 5f 66 69 65 6c 64 c0 a7 63 6f 6c 75 6d 6e 73 90"),
    ("cypher on falkordb", {"Cypher": [{"FalkorDb": None}, "e", "g", "q", "i", None]},
     "81 a6 43 79 70 68 65 72 86 a7 62 61 63 6b 65 6e 64 a8 46 61 6c 6b 6f 72 44 62 a8 65 6e 64 70 6f 69 6e 74 a1 65"
     " a5 67 72 61 70 68 a1 67 a5 71 75 65 72 79 a1 71 a8 69 64 5f 66 69 65 6c 64 a1 69"
     " ab 73 63 6f 72 65 5f 66 69 65 6c 64 c0"),
    ("api with pushdown", {"Api": ["op", [True]]},
     "81 a3 41 70 69 82 a9 6f 70 65 72 61 74 69 6f 6e a2 6f 70"
     " ac 63 61 70 61 62 69 6c 69 74 69 65 73 81 b3 6b 65 79 5f 66 69 6c 74 65 72 5f 70 75 73 68 64 6f 77 6e c3"),
]


@pytest.mark.parametrize(("source", "source_hex"), [c[1:] for c in FOREIGN_SOURCES], ids=[c[0] for c in FOREIGN_SOURCES])
def test_foreign_sources_byte_for_byte(source, source_hex):
    assert register(source) == bytes.fromhex(REGISTER_HEAD + source_hex)


def claims(**optional) -> dict:
    return {"principal": "p", "tenant": "t", "audience": "a", "agent_id": "x", "roles": ["r"], "scopes": [],
            "policy_version": "v", "delegation": [], **optional}


@pytest.mark.parametrize(
    ("source", "canonical"),
    [
        pytest.param({"HttpJson": {"url": "u", "field_map": {"id": "i"}}},
                     {"HttpJson": {"url": "u", "json_path": "", "field_map": {"id": "i", "score": None}}},
                     id="field-map-without-columns"),
        pytest.param({"HttpJson": ["u", "$", {"columns": {"b": "B", "a": "A"}, "id": "i", "score": "s"}]},
                     {"HttpJson": {"url": "u", "json_path": "$",
                                   "field_map": {"id": "i", "score": "s", "columns": {"a": "A", "b": "B"}}}},
                     id="columns-in-key-order"),
        pytest.param({"RemoteEngine": ["e", "g", "k", claims(node=None), "u", "c", "id"]},
                     {"RemoteEngine": {"endpoint": "e", "graph": "g", "secret": "k", "context": claims(), "uql": "u",
                                       "cypher": "c", "id_field": "id"}},
                     id="remote-engine-eight-claims"),
        pytest.param({"RemoteEngine": {"context": claims(priority="hi", node="n"), "graph": "g", "endpoint": "e"}},
                     {"RemoteEngine": {"endpoint": "e", "graph": "g", "secret": "", "context": claims(node="n", priority="hi"),
                                       "uql": "", "cypher": "", "id_field": ""}},
                     id="remote-engine-ten-claims"),
        pytest.param({"Mcp": ["s", "t", [False]]},
                     {"Mcp": {"server": "s", "tool": "t", "capabilities": {"key_filter_pushdown": False}}}, id="mcp"),
        pytest.param({"A2a": ["a", "k", {"key_filter_pushdown": True}]},
                     {"A2a": {"agent": "a", "skill": "k", "capabilities": {"key_filter_pushdown": True}}}, id="a2a"),
        pytest.param({"GraphQl": {"operation": "o", "endpoint": "e"}},
                     {"GraphQl": {"endpoint": "e", "operation": "o", "capabilities": {"key_filter_pushdown": False}}},
                     id="graphql"),
    ],
)
def test_foreign_source_records(source, canonical):
    assert register(source) == registered(canonical)


# --- MutationOutbox targets --------------------------------------------------------------------

def outbox_status(target) -> bytes:
    return _canonical_request_body(params_frame("MutationOutbox", enc({"op": {"op": "status", "target": target,
                                                                              "consumer": "c"}})))


def outbox_written(target) -> bytes:
    return pack({"method": "MutationOutbox", "params": {"op": {"op": "status", "target": target, "consumer": "c"}}})


def native(store: str, scope: dict) -> dict:
    return {"target": "native_store", "store": store, "tenant_id": "t1", "scope": scope}


def test_a_graph_target_byte_for_byte():
    body = outbox_status(["graph", "g1"])
    target = bytes.fromhex("a6 74 61 72 67 65 74 82 a6 74 61 72 67 65 74 a5 67 72 61 70 68 a5 67 72 61 70 68 a2 67 31")
    assert body == outbox_written({"target": "graph", "graph": "g1"})
    assert target in body


@pytest.mark.parametrize(
    ("target", "canonical"),
    [
        pytest.param(["native_store", "jobs", "t1", ["tenant"]], native("jobs", {"scope": "tenant"}), id="jobs-tenant"),
        pytest.param(["native_store", {Raw(b"\x01"): None}, "t1", ["semantic_binding", "b7"]],
                     native("semantic_index", {"scope": "semantic_binding", "binding_id": "b7"}), id="semantic-binding"),
        pytest.param({"scope": {"resource": "orders", "scope": 2}, "store": "sql_catalog", "tenant_id": "t1",
                      "target": 1},
                     native("sql_catalog", {"scope": "sql_resource", "resource": "orders"}), id="sql-resource"),
    ],
)
def test_native_store_targets(target, canonical):
    assert outbox_status(target) == outbox_written(canonical)


# --- SqlSourceBatch rows ---------------------------------------------------------------------

def batch_body(batch: dict | bytes) -> bytes:
    return _canonical_request_body(batch_frame(params_of(batch if isinstance(batch, bytes) else pack(batch))))


def with_rows(rows: bytes) -> bytes:
    """The reference batch as a map whose `rows` value is `rows`, already encoded."""
    return b"\x8b" + b"".join(pack(k) + (rows if k == "rows" else pack(v)) for k, v in reference().items())


def rows_error(rows) -> str:
    return decode_error(batch_frame(params_of(with_rows(enc(rows)))))


INT_5 = cell("int", 5)


@pytest.mark.parametrize(
    "spelling",
    [
        pytest.param({"value": 5, "kind": "int"}, id="value-first"),
        pytest.param(["int", 5], id="pair"),
        pytest.param([1, 5], id="pair-by-index"),
        pytest.param({0: "int", 1: 5}, id="integer-keys"),
        pytest.param({Raw(u64(0)): "int", Raw(u64(1)): Raw(u64(5))}, id="uint64-keys"),
        pytest.param([b"int", 5], id="pair-kind-as-bytes"),
        pytest.param({"kind": 1, "value": 5}, id="map-kind-by-index"),
    ],
)
def test_one_int_cell_in_every_spelling(spelling):
    canonical = batch_body(replaced(reference(), rows=[[INT_5, cell("null")]]))
    assert batch_body(with_rows(enc([[spelling, ["null", None]]]))) == canonical


@pytest.mark.parametrize(
    ("rows", "message"),
    [
        pytest.param(None, "invalid type: unit value, expected an array containing at most 1024 items", id="rows-nil"),
        pytest.param([{}], "invalid type: map, expected an array containing at most 256 items", id="row-map"),
        pytest.param([[["null"]]], "invalid length 1, expected adjacently tagged enum SqlSourceCell", id="null-alone"),
        pytest.param([[{"kind": "null", "value": 0}]],
                     "invalid type: integer `0`, expected unit variant SqlSourceCell::Null", id="null-with-0"),
        pytest.param([[{"kind": "text"}]], "missing field `value`", id="no-value"),
        pytest.param([[{"value": "x"}]], "missing field `kind`", id="no-kind"),
        pytest.param([[Raw(b"\x82" + enc("kind") + enc("int") + enc("kind") + enc("text"))]], "duplicate field `kind`",
                     id="kind-twice"),
        pytest.param([[{"kind": "int", "value": 5, "note": 1}]],
                     'invalid value: string "note", expected "kind" or "value"', id="third-key"),
        pytest.param([[["int", 5, 6]]], "invalid length 3, expected 2 elements in sequence", id="three-elements"),
        pytest.param([[["int", "x", 6]]], 'invalid type: string "x", expected i64', id="payload-before-length"),
        pytest.param([[[9, 5]]], "invalid value: integer `9`, expected variant index 0 <= i < 9", id="kind-9"),
        pytest.param([[[Raw(u16(3)), "x"]]], "invalid type: integer `3`, expected variant identifier",
                     id="kind-as-uint16"),
        pytest.param([[{"kind": {"int": None}, "value": 5}]], "invalid type: map, expected variant identifier",
                     id="kind-as-map"),
        pytest.param([[["Int", 5]]], "unknown variant `Int`, expected one of `null`, `int`, `finite_float`, `text`, "
                     "`bool`, `timestamp`, `bytes`, `json`, `finite_vector`", id="kind-Int"),
        pytest.param([[["int", Raw(u64(2**63))]]], "invalid value: integer `9223372036854775808`, expected i64",
                     id="int-2-63"),
        pytest.param([[["int", 1.0]]], "invalid type: floating point `1.0`, expected i64", id="int-float"),
        pytest.param([[["finite_float", Raw(f64(math.inf))]]], "SQL source float must be finite", id="infinity"),
        pytest.param([[["bool", 1]]], "invalid type: integer `1`, expected a boolean", id="bool-1"),
        pytest.param([[["bytes", "x"]]], 'invalid type: string "x", expected at most 1 MiB of record bytes',
                     id="bytes-text"),
        pytest.param([[["bytes", [256]]]], "invalid value: integer `256`, expected u8", id="bytes-256"),
        pytest.param([[["json", b'{"a":1,"a":2}']]], "SQL source JSON content is invalid or has duplicate keys",
                     id="json-repeated-key"),
        pytest.param([[["json", b"[" * 66 + b"]" * 66]]], "SQL source JSON nesting limit exceeded", id="json-66"),
        pytest.param([[["finite_vector", []]]], "SQL source vector must contain finite values", id="vector-empty"),
        pytest.param([[["finite_vector", [Raw(f64(1e39))]]]], "SQL source vector must contain finite values",
                     id="vector-1e39"),
        pytest.param([[["finite_vector", ["a"]]]], 'invalid type: string "a", expected f32', id="vector-text"),
    ],
)
def test_row_and_cell_failures_are_the_batch_failure(rows, message):
    assert rows_error(rows) == message


def test_rows_bounds_come_before_their_contents():
    assert decode_error(batch_frame(params_of(with_rows(b"\xdc\x04\x01" + b"\xc0" * 1025)))) == \
        "collection exceeds 1024 items"
    row_257 = b"\xdc\x01\x01" + enc(cell("null")) * 257
    assert decode_error(batch_frame(params_of(with_rows(b"\x92" + enc([INT_5, cell("null")]) + row_257)))) == \
        "collection exceeds 256 items"


def test_rows_is_required_once():
    fields = list(reference().items())
    without = b"\x8a" + b"".join(pack(k) + pack(v) for k, v in fields if k != "rows")
    assert decode_error(batch_frame(params_of(without))) == "missing field `rows`"
    twice = b"\x8c" + b"".join(pack(k) + pack(v) for k, v in fields) + pack("rows") + pack([])
    assert decode_error(batch_frame(params_of(twice))) == "duplicate field `rows`"


def test_rows_as_element_8_of_the_array_form():
    values = list(reference().values())
    values[8] = [[["int", 1], ["text", b"a"]], [{1: 2, 0: 1}, [0, None]]]
    assert batch_body(pack(values)) == batch_body(reference())


# --- fixed points --------------------------------------------------------------------------

texts = st.text(max_size=6)
opt_texts = st.none() | texts
flags = st.booleans().map(lambda b: {"key_filter_pushdown": b})


def variant(kind: str, /, **fields) -> st.SearchStrategy:
    names = list(fields)  # declaration order
    return st.tuples(*fields.values()).map(lambda values: {kind: dict(zip(names, values))})


def field_maps() -> st.SearchStrategy:
    def build(id_, score, columns):
        out = {"id": id_, "score": score}
        if columns:
            out["columns"] = dict(sorted(columns.items(), key=lambda kv: kv[0].encode()))
        return out
    return st.builds(build, texts, opt_texts, st.dictionaries(texts, texts, max_size=3))


def claim_records() -> st.SearchStrategy:
    def build(base, node, priority):
        out = dict(base)
        if node is not None:
            out["node"] = node
        if priority is not None:
            out["priority"] = priority
        return out
    lists = st.lists(texts, max_size=2)
    base = variant("claims", principal=texts, tenant=texts, audience=texts, agent_id=texts, roles=lists, scopes=lists,
                   policy_version=texts, delegation=lists).map(lambda v: v["claims"])
    return st.builds(build, base, opt_texts, opt_texts)


SOURCES = st.one_of(
    variant("RemoteEngine", endpoint=texts, graph=texts, secret=texts, context=claim_records(), uql=texts,
            cypher=texts, id_field=texts),
    variant("HttpJson", url=texts, json_path=texts, field_map=field_maps()),
    variant("Sql", dsn=texts, query=texts, id_field=texts, score_field=opt_texts, columns=st.lists(texts, max_size=3)),
    variant("Named", name=texts),
    variant("Trino", endpoint=texts, catalog=texts, schema=texts, query=texts, id_field=texts, score_field=opt_texts),
    variant("Cypher", backend=st.sampled_from(["Neo4j", "Age", "FalkorDb"]), endpoint=texts, graph=texts, query=texts,
            id_field=texts, score_field=opt_texts),
    variant("SparkBatch", artifact_ref=texts, id_field=texts, score_field=opt_texts),
    variant("Api", operation=texts, capabilities=flags),
    variant("Mcp", server=texts, tool=texts, capabilities=flags),
    variant("A2a", agent=texts, skill=texts, capabilities=flags),
    variant("GraphQl", endpoint=texts, operation=texts, capabilities=flags),
    variant("BrainGuarded", endpoint=texts, guard_policy=texts, query=texts, id_field=texts, score_field=opt_texts),
)


def respelled_source(source: dict, form: str) -> dict:
    (name, record), = source.items()
    if form == "array":
        return {name: list(record.values())}
    if form == "reversed":
        return {name: dict(reversed(list(record.items())))}
    return source


@SETTINGS
@given(SOURCES, st.sampled_from(["same", "array", "reversed"]))
def test_foreign_sources_are_written_canonically_and_read_back_unchanged(source, form):
    body = register(respelled_source(source, form))
    assert body == registered(source)
    assert _canonical_request_body(as_frame(body)) == body


SCOPES = st.one_of(
    st.just({"scope": "tenant"}),
    texts.map(lambda b: {"scope": "semantic_binding", "binding_id": b}),
    texts.map(lambda r: {"scope": "sql_resource", "resource": r}),
)
TARGETS = st.one_of(
    texts.map(lambda g: {"target": "graph", "graph": g}),
    st.builds(lambda store, tenant, scope: {"target": "native_store", "store": store, "tenant_id": tenant,
                                            "scope": scope},
              st.sampled_from(["agent_library", "semantic_index", "jobs", "sql_catalog"]), texts, SCOPES),
)


def as_sequence(tagged: dict):
    """An internally tagged value as its sequence: the tag's value, then the other values."""
    return [as_sequence(v) if isinstance(v, dict) else v for v in tagged.values()]


@SETTINGS
@given(TARGETS, st.booleans())
def test_outbox_targets_are_written_tag_first_and_read_back_unchanged(target, as_array):
    body = outbox_status(as_sequence(target) if as_array else dict(reversed(list(target.items()))))
    assert body == outbox_written(target)
    assert _canonical_request_body(as_frame(body)) == body


CELL_KINDS = {
    "int": st.integers(-(2**63), 2**63 - 1),
    "finite_float": st.floats(allow_nan=False, allow_infinity=False),
    "text": st.text(max_size=8),
    "bool": st.booleans(),
    "timestamp": st.integers(-(2**63), 2**63 - 1),
    "bytes": st.binary(max_size=8),
    "json": st.sampled_from([b"{}", b'{"b":[1,2],"a":null}', b'"x"', b"true"]),
    "finite_vector": st.lists(st.floats(width=32, allow_nan=False, allow_infinity=False), min_size=1, max_size=4),
}
KIND_INDEX = {name: index for index, name in
              enumerate(["null", "int", "finite_float", "text", "bool", "timestamp", "bytes", "json", "finite_vector"])}


@st.composite
def spelled_cells(draw):
    """A cell in its map spelling and in a drawn spelling of the same cell."""
    kind = draw(st.sampled_from(["null", *CELL_KINDS]))
    value = None if kind == "null" else draw(CELL_KINDS[kind])
    form = draw(st.sampled_from(["map", "value-first", "pair", "pair-index", "integer-keys"]))
    tag = KIND_INDEX[kind] if form in ("pair-index", "integer-keys") else kind
    spelled = {
        "map": cell(kind, value),
        "value-first": {"value": value, "kind": kind},
        "pair": [tag, value],
        "pair-index": [tag, value],
        "integer-keys": {1: value, 0: tag},
    }[form]
    return cell(kind, value), spelled


@SETTINGS
@given(st.lists(spelled_cells(), min_size=1, max_size=4), st.integers(1, 3))
def test_rows_read_the_same_in_every_cell_spelling_and_are_a_fixed_point(row, height):
    plain = [[c for c, _ in row]] * height
    spelled = [[s for _, s in row]] * height
    columns = [f"c{k}" for k in range(len(row))]
    first = batch_body(replaced(reference(), columns=columns, rows=plain))
    assert batch_body(replaced(reference(), columns=columns, rows=spelled)) == first
    assert first.startswith(BODY_PREFIX)
    assert batch_body(first[len(BODY_PREFIX):]) == first
