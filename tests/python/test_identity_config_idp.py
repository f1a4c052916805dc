"""Canonical bodies of `Identity` requests of the configuration and identity-provider families.

The operation travels as one flat map {"family", "op", "request"} (or the sequence of the family,
the operation and its payload); the body writes "family" first, then "op", then the payload under
"request" for an operation that carries one. Payload records are written in declaration order,
optional fields left out when absent, claims and member sets sorted. The tests check the written
bytes of documented cases, the refusals of the families and their records, and that every
canonical body reads back to itself.
"""

from __future__ import annotations

import msgpack
import pytest
from hypothesis import HealthCheck, given, settings
from hypothesis import strategies as st

from orvane.numeric import _canonical_request_body
from request_frames import as_frame, Raw, decode_error, enc, fixstr, request, text, u16

SETTINGS = settings(max_examples=200, deadline=None, suppress_health_check=[HealthCheck.too_slow])


def frame(op, stamp=None) -> bytes:
    params = {"op": op} if stamp is None else {"op": op, "stamp": stamp}
    return request(fixstr("Identity"), ("params", enc(params)))


def body(op) -> bytes:
    return _canonical_request_body(frame(op))


def error(op) -> str:
    return decode_error(frame(op))


def canonical(op_bytes: bytes) -> bytes:
    """The body of an `Identity` request without stamp whose `op` is written as `op_bytes`."""
    return (b"\x82" + fixstr("method") + fixstr("Identity") + fixstr("params") + b"\x81" + fixstr("op")
            + op_bytes)


def h(spaced: str) -> bytes:
    return bytes.fromhex(spaced)


def s(value: str) -> bytes:
    return text(value)


# --- documented bodies -----------------------------------------------------------------------

def test_config_get_is_a_two_entry_frame():
    op = h("82") + s("family") + s("config") + s("op") + s("get")
    assert len(op) == 22
    assert body({"family": "config", "op": "get"}) == canonical(op)
    assert body(["config", "get"]) == canonical(op)
    assert body({"op": "get", "family": "config", "request": 5, "x": 1}) == canonical(op)


def test_initialize_without_admin_username():
    op = (h("83") + s("family") + s("config") + s("op") + s("initialize") + s("request")
          + h("82") + s("mode") + s("local") + s("admin_password") + s("pw"))
    assert body({"family": "config", "op": "initialize",
                 "request": {"mode": "local", "admin_password": "pw"}}) == canonical(op)
    # a missing password is the empty text, an absent user name is left out
    assert body(["config", "initialize", {"mode": "local", "admin_username": None}]) == canonical(
        op[: -len(s("pw"))] + h("a0"))


def test_policy_update_bodies():
    head = h("83") + s("family") + s("config") + s("op") + s("update_policy") + s("request")
    assert body({"family": "config", "op": "update_policy", "request": {"expected_epoch": 300}}) == canonical(
        head + h("81") + s("expected_epoch") + h("cd 01 2c"))
    given_req = {"password_min_chars": 12, "registration_policy": {"invite": None}, "expected_epoch": 300}
    assert body({"family": "config", "op": 2, "request": given_req}) == canonical(
        head + h("83") + s("expected_epoch") + h("cd 01 2c") + s("registration_policy") + s("invite")
        + s("password_min_chars") + h("0c"))


def test_transition_places_local_fallback_after_to():
    head = h("83") + s("family") + s("config") + s("op") + s("transition") + s("request")
    base = {"issuer_kid": "k1", "to": "external", "expected_epoch": 7}
    assert body({"family": "config", "op": "transition", "request": base}) == canonical(
        head + h("83") + s("expected_epoch") + h("07") + s("to") + s("external") + s("issuer_kid") + s("k1"))
    assert body({"family": "config", "op": "transition", "request": dict(base, local_fallback="full")}) == canonical(
        head + h("84") + s("expected_epoch") + h("07") + s("to") + s("external") + s("local_fallback") + s("full")
        + s("issuer_kid") + s("k1"))


def test_config_payloads_of_neighbouring_records():
    def op(name, payload):
        return h("83") + s("family") + s("config") + s("op") + s(name) + s("request") + payload
    assert body(["config", "audit", ["c", 5]]) == canonical(op("audit", h("82") + s("after") + s("c") + s("limit") + h("05")))
    assert body(["config", "import_sql", ["select 1"]]) == canonical(op("import_sql", h("81") + s("sql") + s("select 1")))
    assert body(["config", "repair_system_identity", {"id": ""}]) == canonical(
        op("repair_system_identity", h("81") + s("id") + h("a0")))
    assert body({"family": "config", "op": "export_sql"}) == canonical(
        h("82") + s("family") + s("config") + s("op") + s("export_sql"))


def test_idp_list_and_remove_directory_group():
    assert body({"family": "idp", "op": "list", "request": {"x": 1}}) == canonical(
        h("82") + s("family") + s("idp") + s("op") + s("list"))
    assert body(["idp", 4]) == canonical(h("82") + s("family") + s("idp") + s("op") + s("list"))
    assert body(["idp", "remove_directory_group", ["okta", "g1"]]) == canonical(
        h("83") + s("family") + s("idp") + s("op") + s("remove_directory_group") + s("request")
        + h("82") + s("idp_id") + s("okta") + s("group_id") + s("g1"))


def test_link_writes_an_empty_principal():
    assert body(["idp", "unlink", ["i", "s"]]) == canonical(
        h("83") + s("family") + s("idp") + s("op") + s("unlink") + s("request")
        + h("83") + s("idp_id") + s("i") + s("subject") + s("s") + s("principal_id") + h("a0"))


IDP = {"idp_id": "okta", "kind": "oidc", "display_name": "Okta", "enabled": False, "config_json": "{}",
       "jit_policy": "deny"}


def idp_op(name: str, payload: bytes) -> bytes:
    return h("83") + s("family") + s("idp") + s("op") + s(name) + s("request") + payload


def test_idp_config_without_secret_ref():
    written = (h("89") + s("idp_id") + s("okta") + s("kind") + s("oidc") + s("display_name") + s("Okta")
               + s("enabled") + h("c2") + s("config_json") + s("{}") + s("jit_policy") + s("deny")
               + s("email_domains") + h("90") + s("order") + h("00") + s("rules") + h("90"))
    assert body({"family": "idp", "op": "upsert", "request": IDP}) == canonical(idp_op("upsert", written))
    assert body({"family": "idp", "op": "upsert", "request": dict(IDP, secret_ref=None)}) == canonical(
        idp_op("upsert", written))
    with_ref = (h("8a") + s("idp_id") + s("okta") + s("kind") + s("saml") + s("display_name") + s("Okta")
                + s("enabled") + h("c3") + s("config_json") + s("not json") + s("secret_ref") + s("vault:1")
                + s("jit_policy") + s("link_by_verified_email") + s("email_domains") + h("92") + s("b") + s("b")
                + s("order") + h("cd 01 2c") + s("rules") + h("91 86") + s("rule_id") + s("r") + s("claim_path")
                + s("p") + s("match_kind") + s("k") + s("value") + s("v") + s("target") + s("t") + s("privileged")
                + h("c2"))
    given_cfg = ["okta", {"saml": {}}, "Okta", True, "not json", "vault:1", {2: None}, ["b", "b"], 300,
                 [["r", "p", "k", "v", "t"]]]
    assert body(["idp", "upsert", given_cfg]) == canonical(idp_op("upsert", with_ref))


def test_provisioning_bodies():
    subject = {"claims": {"b": ["y", "x", "y"], "a": []}, "active": True, "username": "u", "subject": "s",
               "idp_id": "i"}
    assert body({"family": "idp", "op": "provision", "request": subject}) == canonical(idp_op(
        "provision", h("85") + s("idp_id") + s("i") + s("subject") + s("s") + s("username") + s("u")
        + s("active") + h("c3") + s("claims") + h("82") + s("a") + h("90") + s("b") + h("93") + s("y") + s("x")
        + s("y")))
    assert body(["idp", "list_provisioned", {"idp_id": "i", "limit": 300}]) == canonical(idp_op(
        "list_provisioned", h("82") + s("idp_id") + s("i") + s("limit") + h("cd 01 2c")))
    assert body(["idp", "list_directory_groups", {"display_name": "D", "limit": 1, "idp_id": "i"}]) == canonical(
        idp_op("list_directory_groups", h("83") + s("idp_id") + s("i") + s("limit") + h("01") + s("display_name")
               + s("D")))
    assert body(["idp", 7, ["i", "g", "G", None, ["b", "a", "b"]]]) == canonical(idp_op(
        "provision_group", h("84") + s("idp_id") + s("i") + s("group_id") + s("g") + s("display_name") + s("G")
        + s("members") + h("92") + s("a") + s("b")))


# --- refusals --------------------------------------------------------------------------------

TEN_OPS = ("one of `upsert`, `remove`, `link`, `unlink`, `list`, `provision`, `list_provisioned`, "
           "`provision_group`, `remove_directory_group`, `list_directory_groups`")

REFUSALS = [
    ({"family": "config"}, "missing field `op`"),
    (["config"], "missing field `op`"),
    ({"family": "config", "op": "ExportSql"},
     "unknown variant `ExportSql`, expected one of `initialize`, `transition`, `update_policy`, `get`, `audit`, "
     "`export_sql`, `import_sql`, `repair_system_identity`"),
    ({"family": "config", "op": 8}, "invalid value: integer `8`, expected variant index 0 <= i < 8"),
    ({"family": "config", "op": Raw(u16(3))}, "invalid type: integer `3`, expected variant identifier"),
    ({"family": "config", "op": "get", Raw(fixstr("op")): "get"}, "duplicate field `op`"),
    (["config", "get", None], "invalid length 1, expected 0 elements in sequence"),
    ({"family": "config", "op": "initialize"}, "missing field `request`"),
    ({"family": "config", "op": "initialize", "request": {"mode": "none"}, "x": 1},
     "unknown field `x`, expected `request`"),
    (["config", "initialize"], "invalid length 0, expected struct variant ConfigOp::Initialize with 1 element"),
    (["config", "initialize", {"mode": "local"}, 0], "invalid length 2, expected 1 element in sequence"),
    (["config", "initialize", {}], "missing field `mode`"),
    (["config", "initialize", {"mode": "local", "admin_password": None}],
     "invalid type: unit value, expected a string"),
    (["config", "initialize", {"mode": "local", "admin_password": 1234}],
     "invalid type: an integer, expected a string"),
    (["config", "update_policy", []], "invalid length 0, expected struct PolicyUpdate with 4 elements"),
    (["config", "update_policy", [7, None, None, None, None]], "invalid length 5, expected 4 elements in sequence"),
    (["config", "update_policy", {"expected_epoch": 7, "registration_policy": {"invite": 1}}],
     "invalid type: integer `1`, expected unit"),
    (["config", "update_policy", {"expected_epoch": 7, "registration_policy": {"invite": None, "open": None}}],
     "invalid value: map, expected map with a single key"),
    (["config", "update_policy", {"expected_epoch": 7, "password_min_chars": 4294967296}],
     "invalid value: integer `4294967296`, expected u32"),
    (["config", "update_policy", {"expected_epoch": -1}], "invalid value: integer `-1`, expected u64"),
    (["config", "transition", {"expected_epoch": 1, "to": "remote", "issuer_kid": "k"}],
     "unknown variant `remote`, expected one of `none`, `local`, `external`"),
    ({"family": "idp", "op": "Link"}, "unknown variant `Link`, expected " + TEN_OPS),
    ({"family": "idp", "op": 10}, "invalid value: integer `10`, expected variant index 0 <= i < 10"),
    ({"family": "idp", "op": True}, "invalid type: boolean `true`, expected variant identifier"),
    ({"family": "idp", "op": "link"}, "missing field `request`"),
    ({"family": "idp", "op": "remove", 1: {"id": "x"}}, "invalid value: integer `1`, expected field index 0 <= i < 1"),
    (["idp", "list", None], "invalid length 1, expected 0 elements in sequence"),
    (["idp", "unlink"], "invalid length 0, expected struct variant IdpOp::Unlink with 1 element"),
    (["idp", "unlink", ["i", "s"], None], "invalid length 2, expected 1 element in sequence"),
    (["idp", "link", {"idp_id": "i", "subject": "s", "principal_id": None}],
     "invalid type: unit value, expected a string"),
    (["idp", "link", {}], "missing field `idp_id`"),
    (["idp", "link", {"idp_id": "i", "subject": "s", "principal": "p"}],
     "unknown field `principal`, expected one of `idp_id`, `subject`, `principal_id`"),
    (["idp", "link", ["i", "s", "p", "x"]], "invalid length 4, expected 3 elements in sequence"),
    (["idp", "upsert", ["i", "oidc", "n", True, "{}"]], "invalid length 6, expected struct IdpConfig with 10 elements"),
    (["idp", "upsert", {k: v for k, v in IDP.items() if k not in ("kind", "enabled")}], "missing field `kind`"),
    (["idp", "upsert", dict(IDP, kind="OIDC")], "unknown variant `OIDC`, expected one of `oidc`, `saml`, `ldap`, `scim`"),
    (["idp", "upsert", dict(IDP, kind=0)], "invalid type: integer `0`, expected string or map"),
    (["idp", "upsert", dict(IDP, jit_policy={3: None})], "invalid value: integer `3`, expected variant index 0 <= i < 3"),
    (["idp", "upsert", dict(IDP, enabled=None)], "invalid type: unit value, expected a boolean"),
    (["idp", "upsert", dict(IDP, order=1.0)], "invalid type: floating point `1.0`, expected u32"),
    (["idp", "provision", ["i", "s", "u", None]], "invalid length 5, expected struct ProvisionSubject with 7 elements"),
    (["idp", "provision", {"idp_id": "i", "subject": "s", "username": "u", "active": True, "claims": {"g": "x"}}],
     "invalid type: string \"x\", expected a sequence"),
    (["idp", "list_provisioned", ["i"]], "invalid length 2, expected struct ProvisionedQuery with 6 elements"),
    (["idp", "list_directory_groups", {"idp_id": "i", "limit": 1, "subject": "s"}],
     "unknown field `subject`, expected one of `idp_id`, `after`, `limit`, `group_id`, `display_name`, `external_id`"),
    (["idp", "provision_group", {"idp_id": "i", "group_id": "g", "display_name": "G", "members": None}],
     "invalid type: unit value, expected a sequence"),
    (["idp", "remove_directory_group", {"idp_id": "i", "group_id": "g", "x": 1}],
     "unknown field `x`, expected `idp_id` or `group_id`"),
]


@pytest.mark.parametrize("op, message", REFUSALS, ids=[str(k) for k in range(len(REFUSALS))])
def test_refusals(op, message):
    assert error(op) == message


# --- canonical bodies read back unchanged ----------------------------------------------------

def reads_back(op) -> dict:
    out = _canonical_request_body(request(fixstr("Identity"), ("params", msgpack.packb({"op": op}, use_bin_type=True))))
    assert _canonical_request_body(as_frame(out)) == out
    return msgpack.unpackb(out, raw=False, strict_map_key=False)["params"]["op"]


texts = st.text(max_size=8)
opt_texts = st.none() | texts
u32s = st.integers(0, 2**32 - 1)
u64s = st.integers(0, 2**64 - 1)


def record(required: dict, optional: dict):
    """A dict strategy: the required fields and any subset of the optional ones (values maybe nil)."""
    return st.fixed_dictionaries(required, optional=optional)


list_queries = record({"limit": u32s}, {"after": opt_texts})
config_ops = st.one_of(
    st.builds(lambda r: ("initialize", r), record(
        {"mode": st.sampled_from(["none", "local", "external"])},
        {"admin_username": opt_texts, "admin_password": texts})),
    st.builds(lambda r: ("transition", r), record(
        {"expected_epoch": u64s, "to": st.sampled_from(["none", "local", "external"]), "issuer_kid": texts},
        {"local_fallback": st.none() | st.sampled_from(["off", "break_glass", "full"]), "ack": opt_texts})),
    st.builds(lambda r: ("update_policy", r), record(
        {"expected_epoch": u64s},
        {"registration_policy": st.none() | st.sampled_from(["open", "invite", "admin_only", "disabled"]),
         "local_fallback": st.none() | st.sampled_from(["off", "break_glass", "full"]),
         "password_min_chars": st.none() | u32s})),
    st.just(("get", None)),
    st.builds(lambda r: ("audit", r), list_queries),
    st.just(("export_sql", None)),
    st.builds(lambda r: ("import_sql", r), record({"sql": texts}, {})),
    st.builds(lambda r: ("repair_system_identity", r), record({"id": texts}, {})),
)
rules = record({"rule_id": texts, "claim_path": texts, "match_kind": texts, "value": texts, "target": texts},
               {"privileged": st.booleans()})
links = record({"idp_id": texts, "subject": texts}, {"principal_id": texts})
idp_ops = st.one_of(
    st.builds(lambda r: ("upsert", r), record(
        {"idp_id": texts, "kind": st.sampled_from(["oidc", "saml", "ldap", "scim"]), "display_name": texts,
         "enabled": st.booleans(), "config_json": texts,
         "jit_policy": st.sampled_from(["deny", "create", "link_by_verified_email"])},
        {"secret_ref": opt_texts, "email_domains": st.lists(texts, max_size=4), "order": u32s,
         "rules": st.lists(rules, max_size=3)})),
    st.builds(lambda r: ("remove", r), record({"id": texts}, {})),
    st.builds(lambda r: ("link", r), links),
    st.builds(lambda r: ("unlink", r), links),
    st.just(("list", None)),
    st.builds(lambda r: ("provision", r), record(
        {"idp_id": texts, "subject": texts, "username": texts, "active": st.booleans()},
        {"display_name": opt_texts, "email": opt_texts,
         "claims": st.dictionaries(texts, st.lists(texts, max_size=3), max_size=4)})),
    st.builds(lambda r: ("list_provisioned", r), record(
        {"idp_id": texts, "limit": u32s},
        {"after": opt_texts, "subject": opt_texts, "principal_id": opt_texts, "username": opt_texts})),
    st.builds(lambda r: ("provision_group", r), record(
        {"idp_id": texts, "group_id": texts, "display_name": texts},
        {"external_id": opt_texts, "members": st.lists(texts, max_size=5)})),
    st.builds(lambda r: ("remove_directory_group", r), record({"idp_id": texts, "group_id": texts}, {})),
    st.builds(lambda r: ("list_directory_groups", r), record(
        {"idp_id": texts, "limit": u32s},
        {"after": opt_texts, "group_id": opt_texts, "display_name": opt_texts, "external_id": opt_texts})),
)


def check_reads_back(family: str, name: str, payload):
    op = {"op": name, "family": family}
    if payload is not None:
        op["request"] = payload
    got = reads_back(op)
    assert list(got)[:2] == ["family", "op"]
    assert got["family"] == family and got["op"] == name
    assert ("request" in got) == (payload is not None)
    if payload is not None:
        # nothing is written as nil; every written key is one the payload may carry
        assert None not in got["request"].values()


@SETTINGS
@given(config_ops)
def test_config_ops_read_back(case):
    check_reads_back("config", *case)


@SETTINGS
@given(idp_ops)
def test_idp_ops_read_back(case):
    check_reads_back("idp", *case)


@SETTINGS
@given(st.dictionaries(texts, st.lists(texts, max_size=3), max_size=5), st.lists(texts, max_size=6))
def test_claims_and_members_are_sorted(claims, members):
    got = reads_back({"family": "idp", "op": "provision", "request": {
        "idp_id": "i", "subject": "s", "username": "u", "active": True, "claims": claims}})
    assert list(got["request"]["claims"].items()) == sorted(claims.items(), key=lambda kv: kv[0].encode())
    got = reads_back(["idp", "provision_group", ["i", "g", "G", None, members]])
    assert got["request"]["members"] == sorted(set(members), key=str.encode)
