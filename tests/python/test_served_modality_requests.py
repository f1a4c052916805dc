"""Canonical bodies of the served-modality operations and of speech recognition.

`ServedModality` carries one operation of the served-modality service under `op`, tagged by
"operation" beside its fields (or first in its sequence); `native_query` carries a predicate
tagged by "predicate" the same way. `Asr` carries `{"TranscribeFile": record}`, an open record
whose recording is a plain list of byte values. The tests check the documented bodies byte for
byte, the params rule per operation, the refusals that reach the caller through the envelope,
and that every canonical body reads back to itself.
"""

from __future__ import annotations

import msgpack
import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

from orvane.numeric import _canonical_request_body
from request_frames import Raw, as_frame, bin8, enc, params_frame, request, text, u16, value_body, value_error
from params_family import Family, FamilyRules, Operation, req
from request_strategies import record

SERVED_OP = "served modality op"
ASR_OP = "asr op"

OPERATIONS = (
    Operation("ServedModality", 160, (req("op", SERVED_OP),)),
    Operation("Asr", 297, (req("op", ASR_OP),)),
)

STATS_IMAGE = {"operation": "stats", "modality": "image"}
TRANSCRIBE = {"model_path": "m", "model_sha256": "", "audio_wav": [1]}
TRANSCRIBE_WRITTEN = {**TRANSCRIBE, "language": None, "translate": False, "word_timing": False,
                      "window_ms": 0}

FAMILY = Family({
    # the tag after the field, read back tag first
    SERVED_OP: lambda field: (enc({"modality": "image", "operation": "stats"}), enc(STATS_IMAGE)),
    ASR_OP: lambda field: (enc({"TranscribeFile": ["m", "", [1]]}),
                           enc({"TranscribeFile": TRANSCRIBE_WRITTEN})),
})


class TestFamilyRules(FamilyRules):
    family = FAMILY
    operations = OPERATIONS


# --- documented bodies -----------------------------------------------------------------------

QUERY_WRITTEN = (
    "86 a9 6f 70 65 72 61 74 69 6f 6e a5 71 75 65 72 79 a8 6d 6f 64 61 6c 69 74 79 a8 64 6f 63 75"
    " 6d 65 6e 74 ac 73 65 67 6d 65 6e 74 5f 6b 69 6e 64 c0 b3 61 66 74 65 72 5f 6f 63 63 75 72 72"
    " 65 6e 63 65 5f 69 64 c0 a5 6c 69 6d 69 74 00 ac 69 6e 63 6c 75 64 65 5f 63 6f 6c 64 c2")
SERVED_HEAD = ("82 a6 6d 65 74 68 6f 64 ae 53 65 72 76 65 64 4d 6f 64 61 6c 69 74 79 a6 70 61 72 61 6d"
               " 73 81 a2 6f 70")

DOCUMENTED_BODIES = [
    pytest.param(
        "ServedModality", {"op": STATS_IMAGE},
        SERVED_HEAD + " 82 a9 6f 70 65 72 61 74 69 6f 6e a5 73 74 61 74 73 a8 6d 6f 64 61 6c 69 74"
        " 79 a5 69 6d 61 67 65", id="stats"),
    pytest.param(
        "ServedModality", {"op": {"operation": "query", "modality": "document"}},
        SERVED_HEAD + " " + QUERY_WRITTEN, id="query"),
    pytest.param(
        "ServedModality", {"op": ["query", "document"]}, SERVED_HEAD + " " + QUERY_WRITTEN,
        id="query-sequence"),
    pytest.param(
        "ServedModality", {"op": {"operation": "authority", "modality": "video", "limit": 3}},
        SERVED_HEAD + " 81 a9 6f 70 65 72 61 74 69 6f 6e a9 61 75 74 68 6f 72 69 74 79",
        id="authority"),
    pytest.param(
        "Asr", {"op": {"TranscribeFile": TRANSCRIBE}},
        "82 a6 6d 65 74 68 6f 64 a3 41 73 72 a6 70 61 72 61 6d 73 81 a2 6f 70 81 ae 54 72 61 6e 73"
        " 63 72 69 62 65 46 69 6c 65 87 aa 6d 6f 64 65 6c 5f 70 61 74 68 a1 6d ac 6d 6f 64 65 6c 5f"
        " 73 68 61 32 35 36 a0 a9 61 75 64 69 6f 5f 77 61 76 91 01 a8 6c 61 6e 67 75 61 67 65 c0 a9"
        " 74 72 61 6e 73 6c 61 74 65 c2 ab 77 6f 72 64 5f 74 69 6d 69 6e 67 c2 a9 77 69 6e 64 6f 77"
        " 5f 6d 73 00", id="transcribe"),
]


@pytest.mark.parametrize(("name", "given", "expected"), DOCUMENTED_BODIES)
def test_documented_bodies_byte_for_byte(name, given, expected):
    out = value_body(name, given)
    assert out.hex(" ") == expected
    assert len(out) == len(bytes.fromhex(expected))
    assert _canonical_request_body(params_frame(name, enc(given), by_index=True)) == out


# --- served-modality operations --------------------------------------------------------------

def served_written(op: dict) -> dict:
    return msgpack.unpackb(value_body("ServedModality", {"op": op}), raw=False)["params"]["op"]


def test_native_query_with_each_predicate():
    cases = [
        (["document_lexical", "cat"], {"predicate": "document_lexical", "term": "cat", "page": None}),
        ({"predicate": "image_region", "x": 0, "y": 1.5, "width": 2, "height": -1},
         {"predicate": "image_region", "x": 0.0, "y": 1.5, "width": 2.0, "height": -1.0}),
        ({"predicate": 2, "hash": 2**64 - 1, "maximum_distance": 255},
         {"predicate": "image_perceptual_hash", "hash": 2**64 - 1, "maximum_distance": 255}),
        (["audio_window", 10, 5, 2], {"predicate": "audio_window", "start_ms": 10, "end_ms": 5,
                                      "minimum_rms": 2.0}),
        (["video_window", 0, 1000, True], {"predicate": "video_window", "start_ms": 0,
                                           "end_ms": 1000, "keyframes_only": True}),
    ]
    for given, written in cases:
        out = served_written({"operation": "native_query", "predicate": given})
        assert out == {"operation": "native_query", "predicate": written,
                       "after_occurrence_id": None, "limit": 0, "include_cold": False}


def test_minimum_rms_is_written_as_a_single():
    out = value_body("ServedModality", {"op": {"operation": "native_query", "predicate": {
        "predicate": "audio_window", "start_ms": 1, "end_ms": 2, "minimum_rms": 0.1}}})
    assert bytes.fromhex("ab 6d 69 6e 69 6d 75 6d 5f 72 6d 73 ca 3d cc cc cd") in out


@pytest.mark.parametrize(("op", "message"), [
    ({"operation": "stats", "modality": Raw(bin8("image"))},
     "invalid type: byte array, expected string or map"),
    ({"operation": "stats", "modality": "image", "limit": 0},
     "unknown field `limit`, expected `modality`"),
    ({"operation": 12}, "invalid value: integer `12`, expected variant index 0 <= i < 12"),
    (["ingest", "image", "k", "t"],
     "invalid length 4, expected struct variant ServedModalityOp::Ingest with 6 elements"),
    (["authority", 1], "invalid length 1, expected 0 elements in sequence"),
    ({"operation": "delete", "modality": "audio", "idempotency_ref": "k", "occurrence_id": "o",
      "expected_version": None}, "invalid type: unit value, expected u64"),
    ({"operation": "native_query", "predicate": ["audio_window", 1, 2]},
     "invalid length 2, expected struct variant ServedNativePredicate::AudioWindow with 3 elements"),
    ({"operation": "native_query", "predicate": {"predicate": "image_perceptual_hash", "hash": 1,
                                                 "maximum_distance": 256}},
     "invalid value: integer `256`, expected u8"),
    ({"operation": "ingest_stream", "modality": "video", "items": [["k", "t"]]},
     "invalid length 3, expected struct ServedModalityIngestItem with 5 elements"),
    # entries before the tag are set aside unread, so the unknown tag is what fails
    ({"modality": None, "operation": "Stats"},
     "unknown variant `Stats`, expected one of `authority`, `ingest`, `ingest_stream`, `query`,"
     " `native_query`, `delete`, `move_to_cold`, `restore`, `events`, `stats`, `collect_tombstones`,"
     " `capabilities`"),
], ids=["modality-bin", "foreign-key", "tag-12", "short-ingest", "authority-extra", "delete-nil-version",
        "short-window", "distance-256", "short-item", "tag-after-bad-entry"])
def test_served_refusals_reach_the_caller(op, message):
    assert value_error("ServedModality", {"op": op}) == message


def test_ingest_payloads_are_written_as_bin():
    out = served_written({"operation": "ingest", "modality": "document", "idempotency_ref": "k",
                          "target_occurrence_id": "t", "bundle_msgpack": "ab",
                          "source_bytes": [0, 255]})
    assert out == {"operation": "ingest", "modality": "document", "idempotency_ref": "k",
                   "target_occurrence_id": "t", "expected_version": None,
                   "bundle_msgpack": b"ab", "source_bytes": b"\x00\xff"}


# --- speech recognition ----------------------------------------------------------------------

def asr_written(payload) -> dict:
    return msgpack.unpackb(value_body("Asr", {"op": {"TranscribeFile": payload}}),
                           raw=False)["params"]["op"]["TranscribeFile"]


def test_recording_is_written_as_a_list_of_integers():
    out = value_body("Asr", {"op": {"TranscribeFile": {**TRANSCRIBE, "audio_wav": [82, 73, 70, 70, 200]}}})
    assert bytes.fromhex("a9 61 75 64 69 6f 5f 77 61 76 95 52 49 46 46 cc c8") in out
    long_wav = list(range(256)) * 2
    assert asr_written({**TRANSCRIBE, "audio_wav": long_wav})["audio_wav"] == long_wav


def test_unknown_keys_of_the_record_are_skipped():
    given = {**TRANSCRIBE, "beam_size": {"deep": [1, 2]}, 9: None, "language": "de"}
    assert asr_written(given) == {**TRANSCRIBE_WRITTEN, "language": "de"}


@pytest.mark.parametrize(("op", "message"), [
    ({"TranscribeFile": {**TRANSCRIBE, "audio_wav": b"RIFF"}},
     "invalid type: byte array, expected a sequence"),
    ({"TranscribeFile": {**TRANSCRIBE, "audio_wav": [256]}},
     "invalid value: integer `256`, expected u8"),
    ({"TranscribeFile": {**TRANSCRIBE, "window_ms": 2**32}},
     "invalid value: integer `4294967296`, expected u32"),
    ({"TranscribeFile": ["m", ""]},
     "invalid length 2, expected struct variant AsrOp::TranscribeFile with 7 elements"),
    ({"TranscribeFile": ["m", "", [], None, False, False, 0, 0]},
     "invalid length 8, expected 7 elements in sequence"),
    ("TranscribeFile", "invalid type: unit variant, expected struct variant"),
    ({1: TRANSCRIBE}, "invalid value: integer `1`, expected variant index 0 <= i < 1"),
    # unknown names are skipped, a key of another kind is not
    ({"TranscribeFile": {**TRANSCRIBE, Raw(u16(3)): None}},
     "invalid type: integer `3`, expected field identifier"),
], ids=["bin-recording", "byte-256", "window-2-32", "two-values", "eight-values", "bare-name",
        "variant-1", "wide-key"])
def test_asr_refusals_reach_the_caller(op, message):
    assert value_error("Asr", {"op": op}) == message


# --- canonical bodies read back unchanged ----------------------------------------------------

texts = st.text(max_size=24)
u64s = st.integers(0, 2**64 - 1)
opt_u64s = st.none() | u64s
payloads = st.binary(max_size=40)
modalities = ("document", "image", "audio", "video")
segments = ("page", "paragraph", "table", "row", "region", "audio_range", "video_shot",
            "frame_range", "time_window", "code_symbol", "trace_span")
item = st.tuples(texts, texts, opt_u64s, payloads, payloads)
ITEM_NAMES = ("idempotency_ref", "target_occurrence_id", "expected_version", "bundle_msgpack",
              "source_bytes")

PREDICATES = {
    "document_lexical": (("term", texts), ("page", st.none() | st.integers(0, 2**32 - 1))),
    "image_region": tuple((n, st.floats(allow_nan=False)) for n in ("x", "y", "width", "height")),
    "image_perceptual_hash": (("hash", u64s), ("maximum_distance", st.integers(0, 255))),
    "audio_window": (("start_ms", u64s), ("end_ms", u64s),
                     ("minimum_rms", st.floats(width=32, allow_nan=False))),
    "video_window": (("start_ms", u64s), ("end_ms", u64s), ("keyframes_only", st.booleans())),
}


@st.composite
def internal(draw, tag: str, fields) -> tuple[object, dict]:
    """A variant tagged by `tag` with its fields drawn: sent as a map in any order (the tag
    anywhere) or as the sequence of tag and values; written as the map, tag first."""
    wire, declared = fields
    values = [(name, draw(strategy)) for name, strategy in declared]
    written = {tag: wire, **dict(values)}
    if draw(st.booleans()):
        return [wire] + [v for _, v in values], written
    return dict(draw(st.permutations([(tag, wire)] + values))), written


@st.composite
def served_op(draw) -> tuple[object, dict]:
    modality = draw(st.sampled_from(modalities))
    items = draw(st.lists(item, max_size=3))
    predicate = draw(st.sampled_from(sorted(PREDICATES)).flatmap(
        lambda wire: internal("predicate", (wire, PREDICATES[wire]))))
    ops = {
        "ingest": (("modality", modality), ("idempotency_ref", draw(texts)),
                   ("target_occurrence_id", draw(texts)), ("expected_version", draw(opt_u64s)),
                   ("bundle_msgpack", draw(payloads)), ("source_bytes", draw(payloads))),
        "ingest_stream": (("modality", modality), ("items", [list(i) for i in items])),
        "query": (("modality", modality), ("segment_kind", draw(st.none() | st.sampled_from(segments))),
                  ("after_occurrence_id", draw(st.none() | texts)), ("limit", draw(u64s)),
                  ("include_cold", draw(st.booleans()))),
        "native_query": (("predicate", predicate[0]), ("after_occurrence_id", draw(st.none() | texts)),
                         ("limit", draw(u64s)), ("include_cold", draw(st.booleans()))),
        "delete": (("modality", modality), ("idempotency_ref", draw(texts)),
                   ("occurrence_id", draw(texts)), ("expected_version", draw(u64s))),
        "move_to_cold": (("modality", modality), ("occurrence_id", draw(texts))),
        "restore": (("modality", modality), ("occurrence_id", draw(texts))),
        "events": (("modality", modality), ("after_sequence", draw(u64s)), ("limit", draw(u64s))),
        "stats": (("modality", modality),),
        "collect_tombstones": (("modality", modality), ("through_event_sequence", draw(u64s))),
        "capabilities": (("modality", modality),),
        "authority": (),
    }
    wire = draw(st.sampled_from(sorted(ops)))
    declared = tuple((name, st.just(value)) for name, value in ops[wire])
    sent, written = draw(internal("operation", (wire, declared)))
    if wire == "native_query":
        written["predicate"] = predicate[1]
    if wire == "ingest_stream":
        written["items"] = [dict(zip(ITEM_NAMES, i)) for i in items]
    return sent, written


def reads_back(name: str, params: dict) -> dict:
    frame = request(text(name), ("params", enc(params)))
    out = _canonical_request_body(frame)
    assert _canonical_request_body(as_frame(out)) == out
    decoded = msgpack.unpackb(out, raw=False, strict_map_key=False)
    assert decoded["method"] == name
    return decoded["params"]


@settings(max_examples=300, deadline=None)
@given(served_op())
def test_served_modality_body_reads_back_to_itself(case):
    sent, written = case
    got = reads_back("ServedModality", {"op": sent})["op"]
    assert list(got) == list(written)
    assert got == written


transcribe_values = st.tuples(texts, texts, st.lists(st.integers(0, 255), max_size=40),
                              st.none() | texts, st.booleans(), st.booleans(), st.integers(0, 2**32 - 1))


@settings(max_examples=200, deadline=None)
@given(transcribe_values.flatmap(lambda values: st.tuples(
    st.just(values), record(tuple(TRANSCRIBE_WRITTEN), values))))
def test_asr_body_reads_back_to_itself(case):
    values, sent = case
    got = reads_back("Asr", {"op": {"TranscribeFile": sent}})["op"]["TranscribeFile"]
    assert list(got) == list(TRANSCRIBE_WRITTEN)
    assert got == dict(zip(TRANSCRIBE_WRITTEN, values))
