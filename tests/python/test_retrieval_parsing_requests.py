"""Canonical bodies of the file parsing, repository indexing and provenance ranking operations.

`ParseFile` carries a path and the source bytes, `ParseFiles` and `IndexRepository` an opaque
payload of files (never decoded here), `IndexRepository` also an optional repository scope with
bounded lists of refs, file versions and tombstones, and `RankByProvenance` the candidates to
rank and two weights. Params are a map only and refuse unknown keys; the nested records of
`IndexRepository` and `RankByProvenance` skip unknown keys and also take the sequence form. Paths,
repository ids, refs and digests are carried as given: resolving them is the executor's task.
"""

from __future__ import annotations

import math
import struct

import msgpack
import pytest
from hypothesis import HealthCheck, given, settings
from hypothesis import strategies as st

from orvane.numeric import _canonical_request_body
from request_frames import (
    NIL, Raw, array, array16, as_frame, bin8, bin16, f64, fixarray, fixint, fixmap, fixstr, mapping,
    params_frame, str8, text, u8, u16, u64, value_body, value_canonical, value_error,
    canonical_params as canonical,
)
from request_frames import params_body as body
from request_frames import params_error as error
from request_frames import params_map as params
from params_family import Family, FamilyRules, Operation, opt, req

SETTINGS = settings(max_examples=150, deadline=None, suppress_health_check=[HealthCheck.too_slow])

# --- the operations and the family rules -----------------------------------------------------

TEXT = "text"
BYTES = "bytes"
SCOPE = "scope"
CANDIDATES = "candidates"
WEIGHTS = "weights"

OPERATIONS = (
    Operation("ParseFile", 197, (req("file_path", TEXT), req("source", BYTES))),
    Operation("ParseFiles", 198, (req("files_msgpack", BYTES),)),
    Operation("IndexRepository", 199, (req("files_msgpack", BYTES), opt("scope", SCOPE))),
    Operation("RankByProvenance", 319, (req("candidates", CANDIDATES), opt("weights", WEIGHTS))),
)


def weights_map(similarity: float, quality: float) -> bytes:
    return fixmap(2) + fixstr("similarity") + f64(similarity) + fixstr("evidence_quality") + f64(quality)


EMPTY_SCOPE = (fixmap(4) + fixstr("repository_id") + fixstr("r") + fixstr("refs") + fixarray(0)
               + fixstr("file_versions") + fixarray(0) + fixstr("tombstones") + fixarray(0))
ONE_CANDIDATE = (fixmap(4) + fixstr("id") + fixstr("c") + fixstr("similarity") + f64(1.0)
                 + fixstr("source_reliability") + f64(0.5) + fixstr("freshness") + f64(0.0))

SAMPLE = {
    TEXT: lambda field: (bin8(field.encode() + b"-v"), text(field + "-v")),  # bin text -> str
    BYTES: lambda field: (array(fixint(1), fixint(2)), bin8(b"\x01\x02")),  # integer list -> bin
    SCOPE: lambda field: (array(fixstr("r"), fixarray(0)), EMPTY_SCOPE),  # sequence -> map
    CANDIDATES: lambda field: (array(array(fixstr("c"), fixint(1), f64(0.5), fixint(0))),
                               fixarray(1) + ONE_CANDIDATE),
    WEIGHTS: lambda field: (array(fixint(1), fixint(0)), weights_map(1.0, 0.0)),
}

FAMILY = Family(SAMPLE, default={SCOPE: NIL, WEIGHTS: weights_map(0.5, 0.5)}, texts=frozenset({TEXT}))


class TestFamilyRules(FamilyRules):
    family = FAMILY
    operations = OPERATIONS


# --- worked bodies ---------------------------------------------------------------------------

def hexes(data: bytes) -> str:
    return data.hex(" ")


WORKED_BODIES = [
    pytest.param(
        "ParseFiles", params(("files_msgpack", bin8(b"\x90"))),
        "82 a6 6d 65 74 68 6f 64 aa 50 61 72 73 65 46 69 6c 65 73 a6 70 61 72 61 6d 73 81 ad 66 69"
        " 6c 65 73 5f 6d 73 67 70 61 63 6b c4 01 90", id="ParseFiles"),
    pytest.param(
        "ParseFile", params(("file_path", fixstr("")), ("source", bin8(b""))),
        "82 a6 6d 65 74 68 6f 64 a9 50 61 72 73 65 46 69 6c 65 a6 70 61 72 61 6d 73 82 a9 66 69 6c"
        " 65 5f 70 61 74 68 a0 a6 73 6f 75 72 63 65 c4 00", id="ParseFile-empty"),
    pytest.param(
        "IndexRepository", params(("files_msgpack", bin8(b""))),
        "82 a6 6d 65 74 68 6f 64 af 49 6e 64 65 78 52 65 70 6f 73 69 74 6f 72 79 a6 70 61 72 61 6d"
        " 73 82 ad 66 69 6c 65 73 5f 6d 73 67 70 61 63 6b c4 00 a5 73 63 6f 70 65 c0",
        id="IndexRepository-no-scope"),
]


@pytest.mark.parametrize(("name", "given", "expected"), WORKED_BODIES)
def test_worked_bodies_byte_for_byte(name, given, expected):
    out = body(name, given)
    assert hexes(out) == expected
    assert _canonical_request_body(params_frame(name, given, by_index=True)) == out
    assert _canonical_request_body(as_frame(out)) == out


# --- ParseFile and ParseFiles ----------------------------------------------------------------

def parse_file(path: bytes, source: bytes) -> bytes:
    return canonical("ParseFile", ("file_path", path), ("source", source))


@pytest.mark.parametrize(("source", "written"), [
    pytest.param(fixstr("abc"), bin8(b"abc"), id="str"),
    pytest.param(array(fixint(97), u8(98), u64(99)), bin8(b"abc"), id="integers"),
    pytest.param(bin8(b"abc"), bin8(b"abc"), id="bin"),
    pytest.param(str8("\u00e9" * 20), bin8("\u00e9".encode() * 20), id="utf8-bytes"),
    pytest.param(bin16(b"\x00" * 256), bin16(b"\x00" * 256), id="bin16"),
    pytest.param(fixarray(0), bin8(b""), id="empty-list"),
])
def test_source_forms(source, written):
    assert body("ParseFile", params(("file_path", fixstr("a.py")), ("source", source))) == \
        parse_file(fixstr("a.py"), written)


@pytest.mark.parametrize(("name", "given", "expected"), [
    pytest.param("ParseFile", params(("file_path", fixstr("p")), ("source", array(u16(256)))),
                 "invalid value: integer `256`, expected u8", id="element-256"),
    pytest.param("ParseFile", params(("file_path", fixstr("p")), ("source", array(fixstr("a")))),
                 'invalid type: string "a", expected u8', id="element-text"),
    pytest.param("ParseFile", params(("file_path", fixstr("p")), ("source", NIL)),
                 "invalid type: unit value, expected byte array", id="source-nil"),
    pytest.param("ParseFile", params(("file_path", fixstr("p")), ("source", fixmap(0))),
                 "invalid type: map, expected byte array", id="source-map"),
    pytest.param("ParseFile", params(("file_path", fixstr("p")), ("source", bin8(b"")),
                                     ("path", fixstr("p"))),
                 "unknown field `path`, expected `file_path` or `source`", id="extra-path"),
    pytest.param("ParseFile", mapping((fixint(2), fixstr("p"))),
                 "invalid value: integer `2`, expected field index 0 <= i < 2", id="index-2"),
    pytest.param("ParseFile", array(fixstr("p"), bin8(b"")),
                 "invalid type: sequence, expected struct variant Method::ParseFile", id="array"),
    pytest.param("ParseFile", fixmap(0), "missing field `file_path`", id="empty"),
    pytest.param("ParseFile", params(("file_path", fixint(7)), ("source", bin8(b""))),
                 "invalid type: integer `7`, expected a string", id="path-integer"),
    pytest.param("ParseFiles", params(("files_msgpack", fixint(7))),
                 "invalid type: integer `7`, expected byte array", id="files-integer"),
    pytest.param("ParseFiles", mapping((fixint(1), bin8(b""))),
                 "invalid value: integer `1`, expected field index 0 <= i < 1", id="files-index-1"),
])
def test_parse_refusals(name, given, expected):
    assert error(name, given) == expected


def test_files_payload_is_never_decoded():
    # Not MessagePack at all, and a reserved marker: carried as given.
    for payload in (b"\xc1", b"\xdd\xff\xff\xff\xff", b"not msgpack"):
        assert body("ParseFiles", params(("files_msgpack", bin8(payload)))) == \
            canonical("ParseFiles", ("files_msgpack", bin8(payload)))


# --- IndexRepository -------------------------------------------------------------------------

def repo(scope) -> dict:
    return {"files_msgpack": b"", "scope": scope}


def canon_scope(repository_id="r", refs=(), versions=(), tombstones=()) -> dict:
    return {"repository_id": repository_id, "refs": list(refs), "file_versions": list(versions),
            "tombstones": list(tombstones)}


def ref(name="main", revision="1", status="live") -> dict:
    return {"ref_name": name, "revision_id": revision, "status": status}


def tombstone(successor=None) -> dict:
    return {"ref_name": "main", "path": "a.py", "prior_blob_digest": "d", "successor_path": successor}


def test_documented_scope_bytes():
    out = value_body("IndexRepository", repo({"repository_id": "r", "refs": [ref()]}))
    expected = bytes.fromhex(
        "84 ad 72 65 70 6f 73 69 74 6f 72 79 5f 69 64 a1 72 a4 72 65 66 73 91 83 a8 72 65 66 5f 6e"
        " 61 6d 65 a4 6d 61 69 6e ab 72 65 76 69 73 69 6f 6e 5f 69 64 a1 31 a6 73 74 61 74 75 73 a4"
        " 6c 69 76 65 ad 66 69 6c 65 5f 76 65 72 73 69 6f 6e 73 90 aa 74 6f 6d 62 73 74 6f 6e 65 73 90")
    assert out == value_canonical("IndexRepository", {"files_msgpack": b"", "scope": Raw(expected)})


@pytest.mark.parametrize(("scope", "written"), [
    pytest.param(None, None, id="nil"),
    pytest.param({"repository_id": "r", "refs": [], "note": 1, 7: None}, canon_scope(), id="unknown-keys-skipped"),
    pytest.param(["r", [["main", "1", "live"]], [], [["main", "a.py", "d"]]],
                 canon_scope(refs=[ref()], tombstones=[tombstone()]), id="sequence-forms"),
    pytest.param({"repository_id": "r", "refs": [],
                  "tombstones": [{"ref_name": "main", "path": "a.py", "prior_blob_digest": "d",
                                  "successor_path": "b.py", "x": 1}]},
                 canon_scope(tombstones=[tombstone("b.py")]), id="successor"),
    pytest.param({"repository_id": "r", "refs": [],
                  "file_versions": [{"ref_name": "x", "path": "../../etc/passwd", "blob_digest": "not hex"}] * 2},
                 canon_scope(versions=[{"ref_name": "x", "path": "../../etc/passwd", "blob_digest": "not hex"}] * 2),
                 id="free-text-duplicates-kept"),
] + [
    pytest.param({"repository_id": "r", "refs": [ref(status=status)]}, canon_scope(refs=[ref()]), id=f"status-{n}")
    for n, status in enumerate(["live", {"live": None}, {"live": {}}, {0: None}])
])
def test_scope_forms(scope, written):
    assert value_body("IndexRepository", repo(scope)) == value_canonical("IndexRepository", repo(written))


def test_scope_absent_is_written_as_nil():
    assert value_body("IndexRepository", {"files_msgpack": b"x"}) == \
        value_canonical("IndexRepository", {"files_msgpack": b"x", "scope": None})


@pytest.mark.parametrize(("scope", "expected"), [
    ({"repository_id": "r"}, "missing field `refs`"),
    ({"file_versions": []}, "missing field `repository_id`"),
    ({"repository_id": "r", "refs": {}}, "invalid type: map, expected an array containing at most 4096 items"),
    ({"repository_id": "r", "refs": [], "tombstones": None},
     "invalid type: unit value, expected an array containing at most 262144 items"),
    ({"repository_id": "r", "refs": [ref(status="Live")]}, "unknown variant `Live`, expected `live` or `deleted`"),
    ({"repository_id": "r", "refs": [ref(status={"live": 1})]}, "invalid type: integer `1`, expected unit"),
    ({"repository_id": "r", "refs": [ref(status={2: None})]},
     "invalid value: integer `2`, expected variant index 0 <= i < 2"),
    ({"repository_id": "r", "refs": [ref(status={})]}, "invalid value: map, expected map with a single key"),
    ({"repository_id": "r", "refs": [ref(status=b"live")]}, "invalid type: byte array, expected string or map"),
    ({"repository_id": "r", "refs": [["main", "1"]]}, "invalid length 2, expected struct IndexRef with 3 elements"),
    ({"repository_id": "r", "refs": [], "tombstones": [["m", "p"]]},
     "invalid length 2, expected struct IndexTombstone with 4 elements"),
    ({"repository_id": "r", "refs": [], "tombstones": [["m", "p", "d", None, None]]},
     "invalid length 5, expected 4 elements in sequence"),
    (["r"], "invalid length 1, expected struct IndexRepositoryScope with 4 elements"),
    ("r", 'invalid type: string "r", expected struct IndexRepositoryScope'),
])
def test_scope_refusals(scope, expected):
    assert value_error("IndexRepository", repo(scope)) == expected


def test_params_refuse_what_the_scope_skips():
    assert value_error("IndexRepository", {"files_msgpack": b"", "note": 1}) == \
        "unknown field `note`, expected `files_msgpack` or `scope`"
    assert value_error("IndexRepository", {"files_msgpack": b"", 7: 1}) == \
        "invalid value: integer `7`, expected field index 0 <= i < 2"
    assert error("IndexRepository", params(("scope", NIL), ("scope", NIL))) == "duplicate field `scope`"


def test_list_caps_are_checked_before_the_elements():
    live = array(fixstr("m"), fixstr("1"), fixstr("live"))
    at_cap = array16(4096) + live * 4096
    out = body("IndexRepository", params(("files_msgpack", bin8(b"")), ("scope", array(fixstr("r"), Raw(at_cap)))))
    assert msgpack.unpackb(out)["params"]["scope"]["refs"] == [ref("m")] * 4096
    over = array16(4097) + NIL * 4097  # malformed elements are never looked at
    assert error("IndexRepository", params(("files_msgpack", bin8(b"")), ("scope", array(fixstr("r"), over)))) == \
        "collection exceeds 4096 items"
    huge = b"\xdd" + (262145).to_bytes(4, "big") + NIL * 262145
    for key in ("file_versions", "tombstones"):
        scope = params(("repository_id", fixstr("r")), ("refs", fixarray(0)), (key, huge))
        assert error("IndexRepository", params(("files_msgpack", bin8(b"")), ("scope", scope))) == \
            "collection exceeds 262144 items"


# --- RankByProvenance ------------------------------------------------------------------------

def candidate(cid="c", calibration=None) -> dict:
    out = {"id": cid, "similarity": 1.0, "source_reliability": 0.5, "freshness": 0.0}
    if calibration is not None:
        out["calibration"] = calibration
    return out


def ranked(candidates, similarity=0.5, quality=0.5) -> bytes:
    return value_canonical("RankByProvenance", {"candidates": candidates,
                                                "weights": {"similarity": similarity,
                                                            "evidence_quality": quality}})


CALIBRATION = {"interval": [0.25, 0.75], "level": 0.9, "evidence_count": 3}


@pytest.mark.parametrize(("given", "written"), [
    pytest.param({"candidates": []}, ranked([]), id="weights-absent"),
    pytest.param({"candidates": [], "weights": [1, 0]}, ranked([], 1.0, 0.0), id="weights-pair"),
    pytest.param({"candidates": [], "weights": {"evidence_quality": 2, "x": 1, 9: None, "similarity": -1}},
                 ranked([], -1.0, 2.0), id="weights-unknown-skipped"),
    pytest.param({"candidates": [["c", 1, 0.5, 0]]}, ranked([candidate()]), id="candidate-four"),
    pytest.param({"candidates": [["c", 1, 0.5, 0, None]]}, ranked([candidate()]), id="candidate-five-nil"),
    pytest.param({"candidates": [{"id": "c", "similarity": 1, "source_reliability": 0.5, "freshness": 0,
                                  "note": "x", 7: True}]}, ranked([candidate()]), id="candidate-unknown-skipped"),
    pytest.param({"candidates": [["c", 1, 0.5, 0, [[0.25, 0.75], 0.9, 3]]]},
                 ranked([candidate(calibration=CALIBRATION)]), id="calibration-sequence"),
    pytest.param({"candidates": [["c", 1, 0.5, 0, {2: 3, "level": 0.9, 0: [0.25, 0.75], "x": 1}]]},
                 ranked([candidate(calibration=CALIBRATION)]), id="calibration-index-keys"),
])
def test_rank_forms(given, written):
    assert value_body("RankByProvenance", given) == written


def test_non_finite_scores_pass_unchanged():
    nan = struct.unpack(">d", bytes.fromhex("7ff8000000000001"))[0]
    out = value_body("RankByProvenance", {"candidates": [["c", nan, math.inf, -math.inf]]})
    cand = out[out.index(b"\xa2id"):]
    assert f64(nan) in cand and f64(math.inf) in cand and f64(-math.inf) in cand


@pytest.mark.parametrize(("given", "expected"), [
    ({"candidates": [], "weights": None}, "invalid type: unit value, expected struct RankWeightsWire"),
    ({"candidates": None}, "invalid type: unit value, expected a sequence"),
    ({"weights": [1, 1]}, "missing field `candidates`"),
    ({"candidates": [], "similarity": 1.0}, "unknown field `similarity`, expected `candidates` or `weights`"),
    ({"candidates": [], "weights": [1]}, "invalid length 1, expected struct RankWeightsWire with 2 elements"),
    ({"candidates": [], "weights": [1, 1, 1]}, "invalid length 3, expected 2 elements in sequence"),
    ({"candidates": [], "weights": {"similarity": "x", "evidence_quality": 1}},
     'invalid type: string "x", expected f64'),
    ({"candidates": [["c", 1, 0.5]]}, "invalid length 3, expected struct RetrievalCandidateWire with 5 elements"),
    ({"candidates": [["c", 1, 0.5, 0, None, None]]}, "invalid length 6, expected 5 elements in sequence"),
    ({"candidates": [{"id": "c", "similarity": 1, "source_reliability": 1}]}, "missing field `freshness`"),
    ({"candidates": [Raw(fixmap(2) + fixstr("calibration") + NIL + fixstr("calibration") + NIL)]},
     "duplicate field `calibration`"),
    ({"candidates": [["c", 1, 1, 1, [[1, 2, 3], 1, 1]]]}, "invalid length 3, expected 2 elements in sequence"),
    ({"candidates": [["c", 1, 1, 1, [[1], 1, 1]]]}, "invalid length 1, expected a tuple of size 2"),
    ({"candidates": [["c", 1, 1, 1, [[1, 2], 1, -1]]]}, "invalid value: integer `-1`, expected u64"),
    ({"candidates": [["c", 1, 1, 1, [[1, 2], 1, 2.0]]]}, "invalid type: floating point `2.0`, expected u64"),
    ({"candidates": [["c", 1, 1, 1, [[1, 2], 1]]]}, "invalid length 2, expected struct CalibrationWire with 3 elements"),
    ({"candidates": [[b"\xff", 1, 1, 1]]}, "invalid value: byte array, expected a string"),
])
def test_rank_refusals(given, expected):
    assert value_error("RankByProvenance", given) == expected


def test_rank_params_have_no_sequence_form():
    for sent in (array(fixarray(0)), fixarray(0), array(fixarray(0), array(fixint(1), fixint(1)))):
        assert error("RankByProvenance", sent) == \
            "invalid type: sequence, expected struct variant Method::RankByProvenance"


# --- canonical bodies are fixed points -------------------------------------------------------

texts = st.text(max_size=12)
raw_bytes = st.binary(max_size=40)


@st.composite
def parse_requests(draw):
    if draw(st.booleans()):
        return "ParseFile", {"file_path": draw(texts), "source": draw(raw_bytes)}
    return "ParseFiles", {"files_msgpack": draw(raw_bytes)}


@SETTINGS
@given(parse_requests(), st.booleans())
def test_parse_bodies_read_back_to_themselves(case, as_list):
    name, values = case
    sent = {k: list(v) if as_list and isinstance(v, bytes) else v for k, v in values.items()}
    out = _canonical_request_body(params_frame(name, msgpack.packb(sent, use_bin_type=True)))
    assert _canonical_request_body(as_frame(out)) == out
    assert msgpack.unpackb(out, raw=False) == {"method": name, "params": values}


refs = st.fixed_dictionaries({"ref_name": texts, "revision_id": texts,
                              "status": st.sampled_from(["live", "deleted"])})
versions = st.fixed_dictionaries({"ref_name": texts, "path": texts, "blob_digest": texts})
tombstones = st.fixed_dictionaries({"ref_name": texts, "path": texts, "prior_blob_digest": texts,
                                    "successor_path": st.none() | texts})
scopes = st.fixed_dictionaries({"repository_id": texts, "refs": st.lists(refs, max_size=3),
                                "file_versions": st.lists(versions, max_size=3),
                                "tombstones": st.lists(tombstones, max_size=3)})


@SETTINGS
@given(raw_bytes, st.none() | scopes, st.booleans())
def test_repository_bodies_read_back_to_themselves(files, scope, as_sequences):
    sent_scope = scope
    if scope is not None and as_sequences:
        def seq(record: dict, names: tuple[str, ...]) -> list:
            return [record[name] for name in names]

        sent_scope = [scope["repository_id"],
                      [seq(r, ("ref_name", "revision_id", "status")) for r in scope["refs"]],
                      [seq(v, ("ref_name", "path", "blob_digest")) for v in scope["file_versions"]],
                      [seq(t, ("ref_name", "path", "prior_blob_digest", "successor_path"))
                       for t in scope["tombstones"]]]
    frame = params_frame("IndexRepository", msgpack.packb({"files_msgpack": files, "scope": sent_scope},
                                                          use_bin_type=True))
    out = _canonical_request_body(frame)
    assert _canonical_request_body(as_frame(out)) == out
    assert msgpack.unpackb(out, raw=False)["params"] == {"files_msgpack": files, "scope": scope}


floats = st.floats(allow_nan=False) | st.integers(-2**53, 2**53)
calibrations = st.fixed_dictionaries({"interval": st.tuples(floats, floats).map(list), "level": floats,
                                      "evidence_count": st.integers(0, 2**64 - 1)})
candidates = st.fixed_dictionaries(
    {"id": texts, "similarity": floats, "source_reliability": floats, "freshness": floats},
    optional={"calibration": calibrations})
weights = st.fixed_dictionaries({"similarity": floats, "evidence_quality": floats})


def as_floats(value):
    if isinstance(value, dict):
        return {k: v if k == "evidence_count" else as_floats(v) for k, v in value.items()}
    if isinstance(value, list):
        return [as_floats(v) for v in value]
    return value if isinstance(value, str) else float(value)


@SETTINGS
@given(st.lists(candidates, max_size=4), st.none() | weights)
def test_rank_bodies_read_back_to_themselves(cands, w):
    sent = {"candidates": cands} if w is None else {"candidates": cands, "weights": w}
    out = _canonical_request_body(params_frame("RankByProvenance", msgpack.packb(sent, use_bin_type=True)))
    assert _canonical_request_body(as_frame(out)) == out
    got = msgpack.unpackb(out, raw=False)["params"]
    assert got == {"candidates": as_floats(cands),
                   "weights": as_floats(w) if w is not None else {"similarity": 0.5, "evidence_quality": 0.5}}
