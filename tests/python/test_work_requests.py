"""Canonical bodies of the work-item claim capability, metadata compare-and-set, listing and
work-offer operations, read from hand-spelled frames."""

from __future__ import annotations

import math

import msgpack
import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

from orvane.numeric import _canonical_request_body
from params_family import Family, FamilyRules, Operation, opt, req
from request_frames import (
    NIL, as_frame, bin8, enc, f64, fixstr, method_body, params_body, params_error, Raw, request,
)

ONE = fixstr("1")


def wrapped(record: bytes) -> bytes:
    """Params holding the one `request` record."""
    return b"\x81" + fixstr("request") + record


def method(name: str, params) -> bytes:
    return method_body(name, enc(params))


# --- claim capabilities ----------------------------------------------------------------------

MINT = {"schema_version": "1", "work_item_id": "w1"}


def verify(capability) -> dict:
    return {"schema_version": "1", "work_item_id": "w1", "capability": capability}


@pytest.mark.parametrize(
    ("name", "record", "written"),
    [
        ("MintWorkItemClaimCapability", enc(MINT), enc(MINT)),
        ("MintWorkItemClaimCapability", enc(["1", "w1"]), enc(MINT)),
        ("MintWorkItemClaimCapability", enc({"schema_version": {"1": None}, "work_item_id": "w1"}), enc(MINT)),
        ("VerifyWorkItemClaimCapability", enc(verify(b"")), enc(verify(b""))),
        ("VerifyWorkItemClaimCapability", enc(verify("abc")), enc(verify(b"abc"))),
        ("VerifyWorkItemClaimCapability", enc(verify([1, 2, 3])), enc(verify(b"\x01\x02\x03"))),
    ],
)
def test_capability_bodies(name, record, written):
    assert params_body(name, wrapped(record)) == method_body(name, wrapped(written))


def test_mint_body_byte_for_byte():
    body = params_body("MintWorkItemClaimCapability", wrapped(enc(MINT)))
    assert body.endswith(
        fixstr("params") + b"\x81" + fixstr("request") + b"\x82" + fixstr("schema_version") + b"\xa1\x31"
        + fixstr("work_item_id") + fixstr("w1")
    )


def test_long_capability_takes_the_16_bit_length():
    body = params_body("VerifyWorkItemClaimCapability", wrapped(enc(verify(Raw(b"\xda\x01\x00" + b"a" * 256)))))
    assert body.endswith(fixstr("capability") + b"\xc5\x01\x00" + b"a" * 256)


@pytest.mark.parametrize(
    ("name", "params", "message"),
    [
        ("MintWorkItemClaimCapability", enc({"request": {"schema_version": 1, "work_item_id": "w"}}),
         "invalid type: integer `1`, expected string or map"),
        ("MintWorkItemClaimCapability", enc({"request": {"schema_version": "2", "work_item_id": "w"}}),
         "unknown variant `2`, expected `1`"),
        ("MintWorkItemClaimCapability", enc([MINT]),
         "invalid type: sequence, expected struct variant Method::MintWorkItemClaimCapability"),
        ("MintWorkItemClaimCapability", enc({"request": dict(MINT, capability=b"")}),
         "unknown field `capability`, expected `schema_version` or `work_item_id`"),
        ("MintWorkItemClaimCapability", enc({"req": MINT}), "unknown field `req`, expected `request`"),
        ("MintWorkItemClaimCapability", enc({1: MINT}), "invalid value: integer `1`, expected field index 0 <= i < 1"),
        ("MintWorkItemClaimCapability", enc({}), "missing field `request`"),
        ("VerifyWorkItemClaimCapability", enc({"request": MINT}), "missing field `capability`"),
        ("VerifyWorkItemClaimCapability", enc({"request": {"work_item_id": "w"}}), "missing field `schema_version`"),
        ("VerifyWorkItemClaimCapability", enc({"request": ["1", "w"]}),
         "invalid length 2, expected struct WorkItemClaimCapabilityVerifyRequest with 3 elements"),
        ("VerifyWorkItemClaimCapability", enc({"request": ["1", "w", b"", None]}),
         "invalid length 4, expected 3 elements in sequence"),
        ("VerifyWorkItemClaimCapability", enc({"request": verify([256])}), "invalid value: integer `256`, expected u8"),
        ("VerifyWorkItemClaimCapability", enc({"request": verify(None)}),
         "invalid type: unit value, expected byte array"),
    ],
)
def test_capability_refusals(name, params, message):
    assert params_error(name, params) == message


# --- metadata compare-and-set ----------------------------------------------------------------

CAS_KEYS = (
    "schema_version", "tenant_ref", "work_item_id", "expected_lease", "expected_status", "expected_checkpoint_id",
    "set_checkpoint_id", "expected_metadata_msgpack", "set_metadata_msgpack", "expected_prio_bucket",
    "set_prio_bucket", "now_ms",
)


def cas(**changes) -> dict:
    values = {
        "schema_version": "1", "tenant_ref": "t", "work_item_id": "w",
        "expected_lease": {"worker_ref": "wk", "lease_epoch": 1, "fencing_token": 2},
        "expected_status": ["queued"], "expected_checkpoint_id": None, "set_checkpoint_id": "c2",
        "expected_metadata_msgpack": None, "set_metadata_msgpack": b"\x81\xa1a\x01",
        "expected_prio_bucket": -1, "set_prio_bucket": None, "now_ms": 1000,
    }
    values.update(changes)
    return {k: v for k, v in values.items() if v is not Ellipsis}


def cas_written(**changes) -> bytes:
    values = cas(**changes)
    out = b"\x8c"
    for key in CAS_KEYS:
        value = values[key]
        if isinstance(value, bytes):  # the byte strings are written as one integer per byte
            value = Raw(bytes([0x90 | len(value)]) + b"".join(enc(x) for x in value))
        out += fixstr(key) + enc(value)
    return out


def cas_body(record: bytes) -> bytes:
    return params_body("CasWorkItemMetadata", wrapped(record))


def test_cas_metadata_bytes_are_written_as_integers():
    body = cas_body(enc(cas()))
    assert body == method_body("CasWorkItemMetadata", wrapped(cas_written()))
    assert fixstr("set_metadata_msgpack") + b"\x94\xcc\x81\xcc\xa1\x61\x01" in body
    # the same bytes as an array of integers, or as text, read equal
    assert cas_body(enc(cas(set_metadata_msgpack=[0x81, 0xA1, 0x61, 1]))) == body
    assert cas_body(enc(cas(expected_metadata_msgpack=""))) == cas_body(enc(cas(expected_metadata_msgpack=b"")))
    assert fixstr("expected_metadata_msgpack") + b"\x90" in cas_body(enc(cas(expected_metadata_msgpack=b"")))


def test_cas_forms():
    body = cas_body(enc(cas()))
    assert cas_body(enc(list(cas().values()))) == body
    assert cas_body(enc(dict(reversed(list(cas().items()))))) == body
    assert cas_body(enc({i: v for i, v in enumerate(cas().values())})) == body
    assert cas_body(enc(cas(schema_version={"1": None}))) == body
    nil_fence = cas_body(enc(cas(expected_lease=None)))
    assert fixstr("expected_lease") + NIL in nil_fence
    assert fixstr("expected_status") + b"\x90" in cas_body(enc(cas(expected_status=[])))


@pytest.mark.parametrize(
    ("record", "message"),
    [
        (enc(cas(expected_lease=...)), "missing field `expected_lease`"),
        (enc(cas(set_checkpoint_id=...)), "missing field `set_checkpoint_id`"),
        (enc(cas(schema_version="2")), "unknown variant `2`, expected `1`"),
        (enc(cas(schema_version=1)), "invalid type: integer `1`, expected string or map"),
        (enc(cas(expected_prio_bucket=2**63)), "invalid value: integer `9223372036854775808`, expected i64"),
        (enc(cas(now_ms=-1)), "invalid value: integer `-1`, expected u64"),
        (enc(list(cas().values())[:11]), "invalid length 11, expected struct CasWorkItemMetadataRequest with 12 elements"),
        (enc(list(cas().values()) + [None]), "invalid length 13, expected 12 elements in sequence"),
        (enc(cas(extra=1)), "unknown field `extra`, expected one of " + ", ".join(f"`{k}`" for k in CAS_KEYS)),
        (enc(cas(expected_lease={"worker_id": "w"})),
         "unknown field `worker_id`, expected one of `worker_ref`, `lease_epoch`, `fencing_token`"),
    ],
)
def test_cas_refusals(record, message):
    assert params_error("CasWorkItemMetadata", wrapped(record)) == message


def test_cas_params_are_a_map_only():
    assert params_error("CasWorkItemMetadata", enc([cas()])) == (
        "invalid type: sequence, expected struct variant Method::CasWorkItemMetadata"
    )
    assert params_error("CasWorkItemMetadata", enc({"req": cas()})) == "unknown field `req`, expected `request`"


# --- listing ---------------------------------------------------------------------------------

def listing(**values) -> dict:
    out = {"tenant": "t", "cursor": None, "limit": 10, "kind": None, "metadata_match": None}
    out.update(values)
    return out


def list_body(params) -> bytes:
    return params_body("ListWorkItems", enc(params))


def test_listing_fills_the_optional_fields_with_nil():
    assert list_body({"tenant": "t", "limit": 10}) == method("ListWorkItems", listing())
    assert list_body(listing(cursor="c", kind="k")) == method("ListWorkItems", listing(cursor="c", kind="k"))


def test_metadata_match_values():
    assert list_body(listing(metadata_match={})) == method("ListWorkItems", listing(metadata_match={}))
    given = Raw(b"\x83" + fixstr("b") + b"\x01" + fixstr("a") + b"\x02" + fixstr("a") + b"\x03")
    assert list_body(listing(metadata_match=given)) == method("ListWorkItems", listing(metadata_match={"a": 3, "b": 1}))
    values = Raw(b"\x84" + fixstr("n") + f64(math.nan) + fixstr("o") + f64(1.0) + fixstr("p") + b"\xd0\xff"
                 + fixstr("q") + b"\xcd\x00\xc8")
    written = Raw(b"\x84" + fixstr("n") + NIL + fixstr("o") + b"\xcb\x3f\xf0" + bytes(6) + fixstr("p") + b"\xff"
                  + fixstr("q") + b"\xcc\xc8")
    assert list_body(listing(metadata_match=values)) == method("ListWorkItems", listing(metadata_match=written))


@pytest.mark.parametrize(
    ("params", "message"),
    [
        ({"tenant": "t"}, "missing field `limit`"),
        ({"limit": 1}, "missing field `tenant`"),
        (listing(limit=2**32), "invalid value: integer `4294967296`, expected u32"),
        (listing(limit=-1), "invalid value: integer `-1`, expected u32"),
        (listing(metadata_match={"a": b"x"}), "invalid type: byte array, expected any valid JSON value"),
        (listing(metadata_match=[1]), "invalid type: sequence, expected a map"),
        (listing(metadata_match={1: 2}), "invalid type: integer `1`, expected a string"),
        (listing(metadata_match={"a": {1: 2}}), "invalid type: integer `1`, expected a string key"),
        (listing(extra=1), "unknown field `extra`, expected one of `tenant`, `cursor`, `limit`, `kind`, `metadata_match`"),
        ({5: 1}, "invalid value: integer `5`, expected field index 0 <= i < 5"),
        (["t", None, 1, None, None], "invalid type: sequence, expected struct variant Method::ListWorkItems"),
    ],
)
def test_listing_refusals(params, message):
    assert params_error("ListWorkItems", enc(params)) == message


# --- work offers -----------------------------------------------------------------------------

OFFER_REQUIRED = {
    "expected_utility_micros": 1, "probability_of_closure_ppm": 5_000_000, "expected_cost_microunits": 3,
    "cost_uncertainty_ppm": 4, "blast_radius": "fleet", "reversible": True, "evidence_digests": ["not a digest"],
}
OFFER = {
    "expected_utility_micros": 1, "probability_of_closure_ppm": 5_000_000, "expected_cost_microunits": 3,
    "cost_uncertainty_ppm": 4, "blast_radius": "fleet", "reversible": True, "required_capabilities": [],
    "repository_scope": [], "cooldown_until_ms": 0, "depends_on_gap_ids": [], "evidence_digests": ["not a digest"],
}


def put(offer) -> dict:
    return {"tenant": "t", "gap_id": "g", "expected_offer_version": 7, "offer": offer, "idempotency_key": "k"}


def offer_body(request_record) -> bytes:
    return params_body("WorkOfferPut", wrapped(enc(request_record)))


@pytest.mark.parametrize("radius", ["fleet", {"fleet": None}, {"fleet": {}}, {2: None}])
def test_offer_defaults_and_radius_forms(radius):
    written = method_body("WorkOfferPut", wrapped(enc(put(OFFER))))
    assert offer_body(put(dict(OFFER_REQUIRED, blast_radius=radius))) == written
    assert fixstr("blast_radius") + fixstr("fleet") in written
    assert written.startswith(b"\x82" + fixstr("method") + fixstr("WorkOfferPut") + fixstr("params") + b"\x81"
                              + fixstr("request") + b"\x85" + fixstr("tenant"))


def test_offer_request_forms():
    written = offer_body(put(OFFER))
    assert offer_body(list(put(OFFER).values())) == written
    assert offer_body({i: v for i, v in enumerate(put(list(OFFER.values())).values())}) == written


@pytest.mark.parametrize(
    ("offer", "message"),
    [
        (dict(OFFER, probability_of_closure_ppm=2**32), "invalid value: integer `4294967296`, expected u32"),
        (dict(OFFER, probability_of_closure_ppm=-1), "invalid value: integer `-1`, expected u32"),
        (dict(OFFER, blast_radius=2), "invalid type: integer `2`, expected string or map"),
        (dict(OFFER, blast_radius={"fleet": 1}), "invalid type: integer `1`, expected unit"),
        (dict(OFFER, reversible=1), "invalid type: integer `1`, expected a boolean"),
        (dict(OFFER, required_capabilities=None), "invalid type: unit value, expected a sequence"),
        (dict(OFFER, evidence_digests=[1]), "invalid type: integer `1`, expected a string"),
        (list(OFFER.values())[:7], "invalid length 10, expected struct WorkOffer with 11 elements"),
        (list(OFFER.values())[:5], "invalid length 5, expected struct WorkOffer with 11 elements"),
    ],
)
def test_offer_refusals(offer, message):
    assert params_error("WorkOfferPut", wrapped(enc(put(offer)))) == message


def test_offer_request_refusals():
    assert params_error("WorkOfferPut", wrapped(enc(list(put(OFFER).values()) + [None]))) == (
        "invalid length 6, expected 5 elements in sequence"
    )
    assert params_error("WorkOfferPut", wrapped(enc(dict(put(OFFER), tenant_id="t")))) == (
        "unknown field `tenant_id`, expected one of `tenant`, `gap_id`, `expected_offer_version`, `offer`, "
        "`idempotency_key`"
    )
    assert params_error("WorkOfferPut", enc([put(OFFER)])) == (
        "invalid type: sequence, expected struct variant Method::WorkOfferPut"
    )


# --- the shared reading rule of the params ----------------------------------------------------

TEXT, OPT_TEXT, LIMIT, MATCH = "text", "opt_text", "limit", "match"
MINT_REQ, VERIFY_REQ, CAS_REQ, PUT_REQ = "mint", "verify", "cas", "put"

FAMILY_OPERATIONS = tuple(Operation(*entry) for entry in (
    ("MintWorkItemClaimCapability", 36, (req("request", MINT_REQ),)),
    ("VerifyWorkItemClaimCapability", 37, (req("request", VERIFY_REQ),)),
    ("CasWorkItemMetadata", 42, (req("request", CAS_REQ),)),
    ("ListWorkItems", 447, (req("tenant", TEXT), opt("cursor", OPT_TEXT), req("limit", LIMIT),
                            opt("kind", OPT_TEXT), opt("metadata_match", MATCH))),
    ("WorkOfferPut", 459, (req("request", PUT_REQ),)),
))

FAMILY = Family(
    {
        TEXT: lambda field: (bin8(field.encode() + b"-v"), fixstr(field + "-v")),
        OPT_TEXT: lambda field: (fixstr(field), fixstr(field)),
        LIMIT: lambda field: (b"\xcf" + bytes(7) + b"\x05", b"\x05"),
        MATCH: lambda field: (enc({"b": 1.0, "a": None}), Raw(b"\x82" + fixstr("a") + NIL + fixstr("b") + f64(1.0))),
        MINT_REQ: lambda field: (enc(["1", "w"]), enc({"schema_version": "1", "work_item_id": "w"})),
        VERIFY_REQ: lambda field: (enc(verify([1])), enc(verify(b"\x01"))),
        CAS_REQ: lambda field: (enc(list(cas().values())), cas_written()),
        PUT_REQ: lambda field: (enc(put(OFFER_REQUIRED)), enc(put(OFFER))),
    },
    default={OPT_TEXT: NIL, MATCH: NIL},
    texts=frozenset({TEXT}),
    nullable_texts=frozenset({OPT_TEXT}),
)


class TestFamilyRules(FamilyRules):
    family = FAMILY
    operations = FAMILY_OPERATIONS


# --- canonical output is a fixed point ---------------------------------------------------------

texts = st.text(max_size=6)
u64s = st.integers(0, 2**64 - 1)
i64s = st.integers(-(2**63), 2**63 - 1)
byte_forms = st.one_of(st.binary(max_size=20), st.lists(st.integers(0, 255), max_size=20))
json_values = st.recursive(
    st.none() | st.booleans() | i64s | st.floats() | texts,
    lambda inner: st.lists(inner, max_size=3) | st.dictionaries(texts, inner, max_size=3),
    max_leaves=8,
)
cases = st.one_of(
    st.tuples(st.just("MintWorkItemClaimCapability"),
              st.builds(lambda w: {"request": {"schema_version": "1", "work_item_id": w}}, texts)),
    st.tuples(st.just("VerifyWorkItemClaimCapability"),
              st.builds(lambda w, c: {"request": verify(c) | {"work_item_id": w}}, texts, byte_forms)),
    st.tuples(st.just("CasWorkItemMetadata"), st.builds(
        lambda status, a, b, p, q, now: {"request": cas(expected_status=status, expected_metadata_msgpack=a,
                                                        set_metadata_msgpack=b, expected_prio_bucket=p,
                                                        set_prio_bucket=q, now_ms=now)},
        st.lists(texts, max_size=3), st.none() | byte_forms, st.none() | byte_forms, st.none() | i64s,
        st.none() | i64s, u64s)),
    st.tuples(st.just("ListWorkItems"), st.builds(
        lambda c, n, k, m: {"tenant": "t", "cursor": c, "limit": n, "kind": k, "metadata_match": m},
        st.none() | texts, st.integers(0, 2**32 - 1), st.none() | texts,
        st.none() | st.dictionaries(texts, json_values, max_size=4))),
    st.tuples(st.just("WorkOfferPut"), st.builds(
        lambda p, r, caps: {"request": put(dict(OFFER, probability_of_closure_ppm=p, blast_radius=r,
                                                required_capabilities=caps))},
        st.integers(0, 2**32 - 1), st.sampled_from(["local", "repository", "fleet"]), st.lists(texts, max_size=3))),
)


@settings(max_examples=150)
@given(cases)
def test_canonical_body_reads_back_to_itself(case):
    name, params = case
    out = _canonical_request_body(request(fixstr(name), ("params", msgpack.packb(params, use_bin_type=True))))
    assert _canonical_request_body(as_frame(out)) == out
    assert msgpack.unpackb(out, raw=False, strict_map_key=False)["method"] == name
