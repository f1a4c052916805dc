// The configuration and identity-provider families of the identity directory:
// their operations over the family's map (without "family") or sequence, the
// payload records, the plain enumerations, and the records borrowed from the
// mode-transition and claim-mapping domains. Each case is read from
// hand-written MessagePack and written back.
#include <gtest/gtest.h>

#include <string>

#include "codec/schema.hpp"
#include "protocol/decision/decision.hpp"
#include "protocol/identity/identity.hpp"
#include "protocol/ingest/ingest.hpp"
#include "roundtrip.hpp"

namespace {

using ov::test::Case;
using ov::test::Entries;
using ov::test::a;
using ov::test::b;
using ov::test::check;
using ov::test::err;
using ov::test::m;
using ov::test::s;
namespace id = ov::protocol::identity;
namespace dc = ov::protocol::decision;
namespace ig = ov::protocol::ingest;

// The encoded key "request", which every struct variant of both operation enums uses to carry its
// payload record.
const std::string kReq = s("request");
const std::string kOpFields = "`request`";

// ---- configuration operations

TEST(IdentityConfigOps, UnitOperationsDropTheirMap) {
  // The canonical encoding of the unit variant `get`: a map holding only the `op` tag.
  const std::string get = m({s("op"), s("get")});
  // A unit variant accepts extra keys such as `request` or `x` and drops them on output. The
  // sequence form gives the variant by name or by index; index 3 is `get` in the declared order
  // listed in the last error. A sequence that carries anything after the tag is refused. Names are
  // case-sensitive, so `ExportSql` fails even though `export_sql` is valid.
  check(id::t_config_op, {
      {get, get},
      {m({s("op"), s("get"), kReq, "05", s("x"), "01"}), get},
      {a({s("get")}), get},
      {a({"03"}), get},
      {a({s("get"), "c0"}), err("invalid length 1, expected 0 elements in sequence")},
      {m({s("op"), s("export_sql")}), m({s("op"), s("export_sql")})},
      {m({s("op"), s("ExportSql")}),
       err("unknown variant `ExportSql`, expected one of `initialize`, `transition`, `update_policy`, `get`, "
           "`audit`, `export_sql`, `import_sql`, `repair_system_identity`")},
  });
}

// The tag may be given by variant index instead of by name, and it does not have to be the first
// key.
TEST(IdentityConfigOps, TagForms) {
  // Index 2 names `update_policy`. Eight variants allow indices 0 to 7, so 8 is reported as a
  // value out of range. Only uint8 (cc) and uint64 (cf) tags are accepted as indices. uint16 (cd),
  // uint32 (ce) and int8 (d0) are refused as the wrong type even when the value is 3. An empty map
  // and an empty sequence both report the missing tag. A bare string is not a tagged map at all.
  check(id::t_config_op, {
      {m({s("op"), "02", kReq, m({s("expected_epoch"), "07"})}),
       m({s("op"), s("update_policy"), kReq, m({s("expected_epoch"), "07"})})},
      {m({s("op"), "08"}), err("invalid value: integer `8`, expected variant index 0 <= i < 8")},
      // only the 8- and 64-bit unsigned forms name an index
      {m({s("op"), "cf0000000000000003"}), m({s("op"), s("get")})},
      {m({s("op"), "cc03"}), m({s("op"), s("get")})},
      {m({s("op"), "cd0003"}), err("invalid type: integer `3`, expected variant identifier")},
      {m({s("op"), "ce00000003"}), err("invalid type: integer `3`, expected variant identifier")},
      {m({s("op"), "d003"}), err("invalid type: integer `3`, expected variant identifier")},
      {"80", err("missing field `op`")},
      {"90", err("missing field `op`")},
      {m({s("op"), s("get"), s("op"), s("get")}), err("duplicate field `op`")},
      {s("get"), err("invalid type: string \"get\", expected internally tagged enum ConfigOp")},
      // the tag may stand anywhere; a byte-string tag and key count like text
      {m({kReq, m({s("sql"), s("x")}), b("op"), b("import_sql")}),
       m({s("op"), s("import_sql"), kReq, m({s("sql"), s("x")})})},
  });
}

// Unlike unit variants, struct variants check their keys strictly: they require `request` and
// refuse any other key.
TEST(IdentityConfigOps, PayloadBodies) {
  // The canonical form of a minimal initialize request: `admin_password` is filled in as the empty
  // string (a0), and `admin_username` stays omitted.
  const std::string init = m({s("mode"), s("local"), s("admin_password"), "a0"});
  // Key 00 is field index 0, which is `request`. Index 1 is out of range because the variant has a
  // single field. A boolean key is refused as the wrong type. In the sequence form, the tag must
  // be followed by exactly one payload. The `audit` limit of 300 keeps its uint16 form (cd012c). A
  // payload given as a one-element sequence becomes the map `{id: ...}`. An `import_sql` request
  // given as an empty map fails on its required `sql` field.
  check(id::t_config_op, {
      {m({s("op"), s("initialize")}), err("missing field `request`")},
      {m({s("op"), s("initialize"), kReq, m({s("mode"), s("none")}), s("x"), "01"}),
       err("unknown field `x`, expected `request`")},
      {m({s("op"), s("initialize"), b("requests"), "c0"}), err("unknown field `requests`, expected `request`")},
      {m({s("op"), s("initialize"), "01", "c0"}), err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {m({s("op"), s("initialize"), "c3", "c0"}), err("invalid type: boolean `true`, expected field identifier")},
      {m({s("op"), s("initialize"), kReq, init, kReq, init}), err("duplicate field `request`")},
      {m({s("op"), s("initialize"), "00", m({s("mode"), s("local")})}), m({s("op"), s("initialize"), kReq, init})},
      {a({s("initialize")}), err("invalid length 0, expected struct variant ConfigOp::Initialize with 1 element")},
      {a({s("repair_system_identity")}),
       err("invalid length 0, expected struct variant ConfigOp::RepairSystemIdentity with 1 element")},
      {a({s("initialize"), m({s("mode"), s("local")}), "00"}), err("invalid length 2, expected 1 element in sequence")},
      {a({s("initialize"), m({s("mode"), s("local")})}), m({s("op"), s("initialize"), kReq, init})},
      {m({s("op"), s("audit"), kReq, m({s("limit"), "cd012c"})}),
       m({s("op"), s("audit"), kReq, m({s("limit"), "cd012c"})})},
      {m({s("op"), s("repair_system_identity"), kReq, a({s("sys")})}),
       m({s("op"), s("repair_system_identity"), kReq, m({s("id"), s("sys")})})},
      {m({s("op"), s("import_sql"), kReq, "80"}), err("missing field `sql`")},
  });
}

// The payload record of `initialize` tested on its own: output field order, defaults, the sequence
// form and how the mode enum is parsed.
TEST(IdentityConfigOps, InitializeRequest) {
  // Output is always in the order mode, admin_username, admin_password, whatever the input order.
  // A nil `admin_username` counts as absent and is omitted, but a nil password is refused. The
  // sequence form follows the same order, and only `mode` is required, so the one-element sequence
  // [none] is complete. The mode may be a plain string or a single-key map whose key is a text or
  // byte string with a unit value. A plain byte string is refused.
  check(id::t_initialize_request, {
      {m({s("mode"), s("local")}), m({s("mode"), s("local"), s("admin_password"), "a0"})},
      {m({s("admin_password"), s("pw"), s("admin_username"), s("root"), s("mode"), s("external")}),
       m({s("mode"), s("external"), s("admin_username"), s("root"), s("admin_password"), s("pw")})},
      {m({s("mode"), s("local"), s("admin_username"), "c0"}), m({s("mode"), s("local"), s("admin_password"), "a0"})},
      {a({s("none"), "c0", s("pw")}), m({s("mode"), s("none"), s("admin_password"), s("pw")})},
      {a({s("none")}), m({s("mode"), s("none"), s("admin_password"), "a0"})},
      {"90", err("invalid length 0, expected struct InitializeRequest with 3 elements")},
      {a({s("none"), "c0", "a0", "a0"}), err("invalid length 4, expected 3 elements in sequence")},
      {"80", err("missing field `mode`")},
      {"03", err("invalid type: integer `3`, expected struct InitializeRequest")},
      {m({"03", "c0"}), err("invalid value: integer `3`, expected field index 0 <= i < 3")},
      {m({s("mode"), s("LOCAL")}), err("unknown variant `LOCAL`, expected one of `none`, `local`, `external`")},
      {m({s("mode"), m({b("remote"), "c0"})}), err("unknown variant `remote`, expected one of `none`, `local`, `external`")},
      {m({s("mode"), m({b("local"), "c0"})}), m({s("mode"), s("local"), s("admin_password"), "a0"})},
      {m({s("mode"), b("local")}), err("invalid type: byte array, expected string or map")},
      // a byte-string name that is not UTF-8 is shown with the replacement character
      {m({s("mode"), m({"c40278ff", "c0"})}),
       err("unknown variant `x\xEF\xBF\xBD`, expected one of `none`, `local`, `external`")},
      // a refused password is described by its kind, never by its content
      {m({s("mode"), s("local"), s("admin_password"), "c0"}), err("invalid type: unit value, expected a string")},
      {m({s("mode"), s("local"), s("admin_password"), "cd3039"}), err("invalid type: an integer, expected a string")},
      {m({s("mode"), s("local"), s("admin_password"), "c3"}), err("invalid type: a boolean, expected a string")},
  });
}

// Exercises the policy update: only `expected_epoch` is required, and the other three fields are
// optional.
TEST(IdentityConfigOps, PolicyUpdate) {
  // The canonical form with only the epoch set: every absent optional field is left out, not
  // written as nil.
  const std::string epoch7 = m({s("expected_epoch"), "07"});
  // A one-element sequence is enough, because positions after the epoch are optional. Output
  // places `registration_policy` before `password_min_chars`, whatever the input order. Unit enum
  // values may be written as maps whose value is nil or an empty map (80). Index 3 resolves to
  // `disabled`, the fourth name in the error list. `password_min_chars` accepts up to 0xffffffff
  // and refuses 2^32. A duplicate key is caught even when its first value was nil.
  check(id::t_policy_update, {
      {a({"07"}), epoch7},
      {m({s("expected_epoch"), "cd012c"}), m({s("expected_epoch"), "cd012c"})},
      {"90", err("invalid length 0, expected struct PolicyUpdate with 4 elements")},
      {a({"07", "c0", "c0", "c0", "c0"}), err("invalid length 5, expected 4 elements in sequence")},
      {m({s("expected_epoch"), "07", s("password_min_chars"), "0c", s("registration_policy"), s("invite")}),
       m({s("expected_epoch"), "07", s("registration_policy"), s("invite"), s("password_min_chars"), "0c"})},
      {m({s("expected_epoch"), "07", s("registration_policy"), m({s("invite"), "c0"})}),
       m({s("expected_epoch"), "07", s("registration_policy"), s("invite")})},
      {m({s("expected_epoch"), "07", s("registration_policy"), m({s("invite"), "80"})}),
       m({s("expected_epoch"), "07", s("registration_policy"), s("invite")})},
      {m({s("expected_epoch"), "07", s("registration_policy"), m({"03", "c0"})}),
       m({s("expected_epoch"), "07", s("registration_policy"), s("disabled")})},
      {m({s("expected_epoch"), "07", s("registration_policy"), m({"04", "c0"})}),
       err("invalid value: integer `4`, expected variant index 0 <= i < 4")},
      {m({s("expected_epoch"), "07", s("registration_policy"), m({s("invite"), "01"})}),
       err("invalid type: integer `1`, expected unit")},
      {m({s("expected_epoch"), "07", s("registration_policy"), m({s("invite"), "c0", s("open"), "c0"})}),
       err("invalid value: map, expected map with a single key")},
      {m({s("expected_epoch"), "07", s("registration_policy"), s("closed")}),
       err("unknown variant `closed`, expected one of `open`, `invite`, `admin_only`, `disabled`")},
      {m({s("expected_epoch"), "07", s("registration_policy"), b("open")}),
       err("invalid type: byte array, expected string or map")},
      {m({s("expected_epoch"), "07", s("local_fallback"), m({"c40278ff", "c0"})}),
       err("unknown variant `x\xEF\xBF\xBD`, expected one of `off`, `break_glass`, `full`")},
      {m({s("expected_epoch"), "07", s("local_fallback"), s("break_glass")}),
       m({s("expected_epoch"), "07", s("local_fallback"), s("break_glass")})},
      {m({s("expected_epoch"), "07", s("local_fallback"), s("on")}),
       err("unknown variant `on`, expected one of `off`, `break_glass`, `full`")},
      {m({s("expected_epoch"), "07", s("password_min_chars"), "ceffffffff"}),
       m({s("expected_epoch"), "07", s("password_min_chars"), "ceffffffff"})},
      {m({s("expected_epoch"), "07", s("password_min_chars"), "cf0000000100000000"}),
       err("invalid value: integer `4294967296`, expected u32")},
      {m({s("expected_epoch"), "ff"}), err("invalid value: integer `-1`, expected u64")},
      {m({s("expected_epoch"), "07", s("registration_policy"), "c0", s("registration_policy"), s("open")}),
       err("duplicate field `registration_policy`")},
      {m({s("registration_policy"), s("open")}), err("missing field `expected_epoch`")},
  });
}

// Exercises the record borrowed from the decision domain, with two optional middle fields.
TEST(IdentityConfigOps, ModeTransition) {
  // Every field set. In the sequence form, positions 2 and 3 (`local_fallback`, `ack`) are
  // optional, but `issuer_kid` at position 4 is required.
  const Entries full{{{"expected_epoch", "2a"}, {"to", s("external")}, {"local_fallback", s("full")},
                      {"ack", s("yes")}, {"issuer_kid", s("k1")}}};
  // Input with reversed keys and the sequence form both normalise to `full.map()`. A sequence with
  // nil in the optional slots omits them on output. The short-sequence errors trace the first
  // required position not reached: an empty sequence gives 0, [2a] gives 1 (`to`), and [2a, local]
  // or [2a, local, nil] give 4 (`issuer_kid`), because 2 and 3 are skipped as optional. `to` index
  // 2 is `external`, so it matches `full`. Index 3 is out of range.
  check(dc::t_mode_transition, {
      {full.reversed().map(), full.map()},
      {full.seq(), full.map()},
      {a({"2a", s("local"), "c0", "c0", s("k1")}),
       m({s("expected_epoch"), "2a", s("to"), s("local"), s("issuer_kid"), s("k1")})},
      // a short sequence reports the first required position it does not reach
      {"90", err("invalid length 0, expected struct ModeTransition with 5 elements")},
      {a({"2a"}), err("invalid length 1, expected struct ModeTransition with 5 elements")},
      {a({"2a", s("local")}), err("invalid length 4, expected struct ModeTransition with 5 elements")},
      {a({"2a", s("local"), "c0"}), err("invalid length 4, expected struct ModeTransition with 5 elements")},
      {a({"2a", s("local"), "c0", "c0", s("k1"), "c0"}), err("invalid length 6, expected 5 elements in sequence")},
      {full.without("issuer_kid").map(), err("missing field `issuer_kid`")},
      {full.with("to", m({"02", "c0"})).map(), full.map()},
      {full.with("to", m({"03", "c0"})).map(), err("invalid value: integer `3`, expected variant index 0 <= i < 3")},
      {full.with("local_fallback", s("Full")).map(),
       err("unknown variant `Full`, expected one of `off`, `break_glass`, `full`")},
      {m({s("x"), "c0"}),
       err("unknown field `x`, expected one of `expected_epoch`, `to`, `local_fallback`, `ack`, `issuer_kid`")},
      {"c0", err("invalid type: unit value, expected struct ModeTransition")},
  });
}

// ---- identity-provider operations

const Entries kLink{{{"idp_id", s("okta")}, {"subject", s("u1")}, {"principal_id", s("p1")}}};

// The identity-provider operation enum has ten variants, and `list` is its only unit variant
// tested here.
TEST(IdentityIdpOps, ListAndTags) {
  // The canonical form of `list`, tag only.
  const std::string list = m({s("op"), s("list")});
  // The shared tail of the unknown-variant message, in declared order: `list` is index 4, and
  // `link` is index 2.
  const std::string ten =
      "one of `upsert`, `remove`, `link`, `unlink`, `list`, `provision`, `list_provisioned`, `provision_group`, "
      "`remove_directory_group`, `list_directory_groups`";
  // As with the configuration ops, a unit variant drops the extra `request` and `x` keys, and [4]
  // resolves to `list`. Index 10 (0a) is out of range for ten variants. A boolean tag is a type
  // error. A map that has a payload but no `op` still reports the missing tag first.
  check(id::t_idp_op, {
      {list, list},
      {m({kReq, "01", s("op"), s("list"), s("x"), "c0"}), list},
      {a({s("list")}), list},
      {a({"04"}), list},
      {a({s("list"), "c0"}), err("invalid length 1, expected 0 elements in sequence")},
      {m({s("op"), "0a"}), err("invalid value: integer `10`, expected variant index 0 <= i < 10")},
      {m({s("op"), "c3"}), err("invalid type: boolean `true`, expected variant identifier")},
      {m({s("op"), s("Link")}), err("unknown variant `Link`, expected " + ten)},
      {m({s("op"), s("list"), s("op"), s("list")}), err("duplicate field `op`")},
      {m({kReq, kLink.map()}), err("missing field `op`")},
      {"90", err("missing field `op`")},
      {s("link"), err("invalid type: string \"link\", expected internally tagged enum IdpOp")},
  });
}

// The struct variants of the identity-provider operations: tag position, key forms, field indices
// and the sequence form.
TEST(IdentityIdpOps, PayloadBodies) {
  // The canonical `link` operation: the tag first, then `request` holding the link record as a
  // map.
  const std::string link = m({s("op"), s("link"), kReq, kLink.map()});
  // The expected result of decoding `unlink` from a two-element sequence: `principal_id` is filled
  // with the empty string.
  const std::string unlink_empty =
      m({s("op"), s("unlink"), kReq, m({s("idp_id"), s("i"), s("subject"), s("s"), s("principal_id"), "a0"})});
  // The tag may follow the payload, use index 2, or be given with byte-string keys and values. All
  // of these re-encode to `link`. An unknown key such as `note` is refused, even when `request` is
  // missing. So the unknown key is reported before the missing field. Key 00 maps to `request`,
  // and key 01 exceeds the one field. A variant given in sequence form must be followed by exactly
  // one payload.
  check(id::t_idp_op, {
      {link, link},
      {m({kReq, kLink.map(), s("op"), s("link")}), link},
      {m({s("op"), "02", kReq, kLink.seq()}), link},
      {m({b("op"), b("link"), b("request"), kLink.map()}), link},
      {m({s("op"), s("link")}), err("missing field `request`")},
      {m({s("op"), s("link"), kReq, kLink.map(), kReq, kLink.map()}), err("duplicate field `request`")},
      {m({s("op"), s("link"), kReq, kLink.map(), s("note"), "c0"}), err("unknown field `note`, expected `request`")},
      {m({s("op"), s("link"), b("note"), "c0"}), err("unknown field `note`, expected `request`")},
      {m({s("op"), s("remove"), "00", m({s("id"), s("okta")})}),
       m({s("op"), s("remove"), kReq, m({s("id"), s("okta")})})},
      {m({s("op"), s("remove"), "01", m({s("id"), s("okta")})}),
       err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {a({s("unlink"), a({s("i"), s("s")})}), unlink_empty},
      {a({s("unlink")}), err("invalid length 0, expected struct variant IdpOp::Unlink with 1 element")},
      {a({s("list_directory_groups")}),
       err("invalid length 0, expected struct variant IdpOp::ListDirectoryGroups with 1 element")},
      {a({s("unlink"), a({s("i"), s("s")}), "c0"}), err("invalid length 2, expected 1 element in sequence")},
      {m({s("op"), s("remove_directory_group"), kReq, a({s("okta"), s("g1")})}),
       m({s("op"), s("remove_directory_group"), kReq, m({s("idp_id"), s("okta"), s("group_id"), s("g1")})})},
  });
}

// Exercises the link record: two required strings and an optional `principal_id`.
TEST(IdentityIdpOps, LinkRequest) {
  // The field list shown in the unknown-field error; it is also the order used for output and for
  // the sequence form.
  const std::string three = "one of `idp_id`, `subject`, `principal_id`";
  // A missing `principal_id` is written back as the empty string, but nil is refused. Missing
  // fields are reported in declared order, so `idp_id` is reported before `subject`. Key 00 is
  // `idp_id`, so it collides with the named key. [i] fails at position 1, because `subject` is
  // required. A byte-string subject is accepted as text when its bytes are valid UTF-8 (c4 02 68
  // 69 gives "hi"). The lone byte ff is refused as an invalid value.
  check(id::t_link_request, {
      {kLink.reversed().map(), kLink.map()},
      {kLink.without("principal_id").map(), kLink.with("principal_id", "a0").map()},
      {kLink.with("principal_id", "c0").map(), err("invalid type: unit value, expected a string")},
      {"80", err("missing field `idp_id`")},
      {m({s("idp_id"), "a0"}), err("missing field `subject`")},
      {m({s("idp_id"), "a0", s("subject"), "a0"}), m({s("idp_id"), "a0", s("subject"), "a0", s("principal_id"), "a0"})},
      {m({s("principal"), s("p")}), err("unknown field `principal`, expected " + three)},
      {m({"03", s("p")}), err("invalid value: integer `3`, expected field index 0 <= i < 3")},
      {m({s("idp_id"), "a0", "00", "a0"}), err("duplicate field `idp_id`")},
      {a({s("i")}), err("invalid length 1, expected struct LinkRequest with 3 elements")},
      {"90", err("invalid length 0, expected struct LinkRequest with 3 elements")},
      {a({s("i"), s("s"), s("p"), s("x")}), err("invalid length 4, expected 3 elements in sequence")},
      {kLink.with("subject", "c4026869").map(), kLink.with("subject", s("hi")).map()},
      {kLink.with("subject", "c401ff").map(), err("invalid value: byte array, expected a string")},
      {"01", err("invalid type: integer `1`, expected struct LinkRequest")},
  });
}

// ---- identity-provider configuration

const std::string kRule = m({s("rule_id"), s("r1"), s("claim_path"), s("groups"), s("match_kind"), s("equals"),
                             s("value"), s("admins"), s("target"), s("admin"), s("privileged"), "c3"});
// A fully populated identity-provider config. Its ten entries give the map the one-byte header 8a.
// The domain list has a repeated entry out of order, to show that both order and duplicates are
// kept. `order` is 300, stored as uint16.
const Entries kIdp{{{"idp_id", s("okta")},
                    {"kind", s("oidc")},
                    {"display_name", s("Okta")},
                    {"enabled", "c3"},
                    {"config_json", s("{\"issuer\":\"x\"}")},
                    {"secret_ref", s("vault:okta")},
                    {"jit_policy", s("create")},
                    {"email_domains", a({s("b.example"), s("a.example"), s("b.example")})},
                    {"order", "cd012c"},
                    {"rules", a({kRule})}}};

// Covers which config fields are optional and how their defaults are written back.
TEST(IdentityIdpConfig, FormsAndDefaults) {
  // Only the required fields: the four optional ones are removed.
  const Entries bare = kIdp.without("secret_ref").without("email_domains").without("order").without("rules");
  // The canonical form of `bare`. `email_domains`, `order` and `rules` are always written, with an
  // empty sequence, 0 and an empty sequence. `secret_ref` is left out when absent.
  const std::string bare_out =
      bare.with("email_domains", "90").with("order", "00").with("rules", "90").map();
  // A nil `secret_ref` is omitted just like a missing one. In a seven-element sequence with nil at
  // position 5, every later field takes its default. A five-element sequence fails with length 6,
  // because `secret_ref` (5) is optional but `jit_policy` (6) is required. Changing the array
  // header from 9a to 9b and appending nil makes eleven elements, which is refused. `config_json`
  // is kept as an opaque string, even when it is not JSON.
  check(id::t_idp_config, {
      {kIdp.map(), kIdp.map()},
      {kIdp.reversed().map(), kIdp.map()},
      {kIdp.seq(), kIdp.map()},
      {bare.map(), bare_out},
      {kIdp.with("secret_ref", "c0").map(), kIdp.without("secret_ref").map()},
      {a({s("okta"), s("oidc"), s("Okta"), "c3", s("{\"issuer\":\"x\"}"), "c0", s("create")}), bare_out},
      {a({s("okta"), s("oidc"), s("Okta"), "c3", s("{")}),
       err("invalid length 6, expected struct IdpConfig with 10 elements")},
      {a({s("okta"), s("oidc"), s("Okta")}), err("invalid length 3, expected struct IdpConfig with 10 elements")},
      {kIdp.seq().replace(0, 2, "9b") + "c0", err("invalid length 11, expected 10 elements in sequence")},
      {kIdp.without("kind").without("enabled").map(), err("missing field `kind`")},
      {kIdp.without("jit_policy").map(), err("missing field `jit_policy`")},
      {kIdp.with("config_json", s("not json")).map(), kIdp.with("config_json", s("not json")).map()},
      {"c0", err("invalid type: unit value, expected struct IdpConfig")},
  });
}

// Covers how the config's keys are matched and how its field values are type-checked.
TEST(IdentityIdpConfig, KeysAndValues) {
  // The ten config field names in declared order. Their positions give the field indices, so
  // `idp_id` is 0 and `rules` is 9.
  const std::string ten =
      "one of `idp_id`, `kind`, `display_name`, `enabled`, `config_json`, `secret_ref`, `jit_policy`, "
      "`email_domains`, `order`, `rules`";
  // The canonical config map; its first two hex digits are the 8a header.
  const std::string base = kIdp.map();
  // Builds the canonical map plus one more entry. The header becomes 8b (eleven entries), and the
  // key and value are appended after the original ten.
  auto plus = [&](const std::string& k, const std::string& v) { return "8b" + base.substr(2) + k + v; };
  // The canonical map with one field's value replaced, so each case changes a single value.
  auto field = [&](const std::string& name, const std::string& v) { return kIdp.with(name, v).map(); };
  // A repeated field is caught whether it is named or given as index 00. Index 10 is an
  // out-of-range value. The negative key -1 (ff) is a type error. `kind` accepts a single-key map
  // whose value is nil or an empty map, and its key may be a variant index. A bare integer value
  // is refused. `order` is a u32: it refuses 2^32, -1 and the float 1.0. A rule given as a
  // five-element sequence gets `privileged` false, which is written out.
  check(id::t_idp_config, {
      {plus(s("idp_id"), s("x")), err("duplicate field `idp_id`")},
      {plus("00", s("x")), err("duplicate field `idp_id`")},
      {m({s("secret_ref"), "c0", s("secret_ref"), s("s")}), err("duplicate field `secret_ref`")},
      {plus("0a", "c0"), err("invalid value: integer `10`, expected field index 0 <= i < 10")},
      {plus(s("Kind"), "c0"), err("unknown field `Kind`, expected " + ten)},
      {plus("ff", "c0"), err("invalid type: integer `-1`, expected field identifier")},
      {field("kind", m({s("oidc"), "c0"})), base},
      {field("kind", m({s("oidc"), "80"})), base},
      {field("kind", m({"00", "c0"})), base},
      {field("kind", m({s("oidc"), "c3"})), err("invalid type: boolean `true`, expected unit")},
      {field("kind", "80"), err("invalid value: map, expected map with a single key")},
      {field("kind", m({s("oidc"), "c0", s("saml"), "c0"})), err("invalid value: map, expected map with a single key")},
      {field("kind", "00"), err("invalid type: integer `0`, expected string or map")},
      {field("kind", s("OIDC")), err("unknown variant `OIDC`, expected one of `oidc`, `saml`, `ldap`, `scim`")},
      {field("jit_policy", s("link_by_verified_email")), field("jit_policy", s("link_by_verified_email"))},
      {field("jit_policy", m({"03", "c0"})), err("invalid value: integer `3`, expected variant index 0 <= i < 3")},
      {field("order", "ceffffffff"), field("order", "ceffffffff")},
      {field("order", "cf0000000100000000"), err("invalid value: integer `4294967296`, expected u32")},
      {field("order", "ff"), err("invalid value: integer `-1`, expected u32")},
      {field("order", "cb3ff0000000000000"), err("invalid type: floating point `1.0`, expected u32")},
      {field("enabled", "c0"), err("invalid type: unit value, expected a boolean")},
      {field("enabled", "c2"), field("enabled", "c2")},
      {field("email_domains", s("a.example")), err("invalid type: string \"a.example\", expected a sequence")},
      {field("rules", a({a({s("r"), s("p"), s("k"), s("v"), s("t")})})),
       field("rules", a({m({s("rule_id"), s("r"), s("claim_path"), s("p"), s("match_kind"), s("k"), s("value"),
                            s("v"), s("target"), s("t"), s("privileged"), "c2"})}))},
  });
}

// Exercises the mapping-rule list borrowed from the ingest domain: it must be a sequence of
// records.
TEST(IdentityIdpConfig, MappingRules) {
  // A map in place of the list, or nil as an element, is a type error. A rule given as a map fails
  // on the first missing required field in declared order, `claim_path`. A four-element rule fails
  // at position 4 (`target`), so only `privileged` may be left off the end. Seven elements exceed
  // the six fields. Index 6 is out of range.
  check(ig::t_mapping_rules, {
      {a({kRule}), a({kRule})},
      {"80", err("invalid type: map, expected a sequence")},
      {a({"c0"}), err("invalid type: unit value, expected struct MappingRule")},
      {a({m({s("rule_id"), s("r")})}), err("missing field `claim_path`")},
      {a({a({s("r"), s("p"), s("k"), s("v")})}), err("invalid length 4, expected struct MappingRule with 6 elements")},
      {a({a({s("r"), s("p"), s("k"), s("v"), s("t"), "c2", "c0"})}),
       err("invalid length 7, expected 6 elements in sequence")},
      {a({m({"06", "c0"})}), err("invalid value: integer `6`, expected field index 0 <= i < 6")},
      {a({m({s("rule"), "c0"})}),
       err("unknown field `rule`, expected one of `rule_id`, `claim_path`, `match_kind`, `value`, `target`, "
           "`privileged`")},
  });
}

// Checks that a long domain list is not sorted or deduplicated.
TEST(IdentityIdpConfig, LongDomainListKeepsOrderAndDuplicates) {
  // dc is the MessagePack array16 marker, and 2710 is the count 10000 in hex. The body alternates,
  // starting with b.example at k = 0.
  std::string in = "dc2710", body;
  for (int k = 0; k < 10000; ++k) body += s(k % 2 ? "a.example" : "b.example");
  in += body;
  // The input and the expected output are the same bytes, so the 10000 entries must come back in
  // order, with duplicates, under the same array16 header.
  const std::string out = kIdp.with("email_domains", in).map();
  // A single case: the config is read and must re-encode to exactly its input.
  check(id::t_idp_config, {{out, out}});
}

// ---- provisioning and directory groups

const Entries kSubject{{{"idp_id", s("okta")}, {"subject", s("u1")}, {"username", s("ann")},
                        {"display_name", s("Ann")}, {"email", s("ann@x")}, {"active", "c3"},
                        {"claims", m({s("dept"), a({s("eng")}), s("groups"), a({s("b"), s("a"), s("b")})})}}};

// Exercises the provisioned-subject record, including how its claims map is normalised.
TEST(IdentityProvisioning, ProvisionSubject) {
  // The subject without any optional fields: `display_name`, `email` and `claims` are removed.
  const Entries bare = kSubject.without("display_name").without("email").without("claims");
  // The declared field order, which also gives the sequence positions 0 to 6.
  const std::string seven =
      "one of `idp_id`, `subject`, `username`, `display_name`, `email`, `active`, `claims`";
  // When `claims` is absent it is written as an empty map, while the optional strings are omitted.
  // A four-element sequence fails with length 5: positions 3 and 4 are optional, but `active` (5)
  // is required. Two elements fail at `username`. In the claims, "a" sorts before "ab". A claim
  // value must be a sequence, its keys must be strings, and `active` must be a real boolean, not
  // 1. A nil `email` is dropped.
  check(id::t_provision_subject, {
      {kSubject.map(), kSubject.map()},
      {kSubject.seq(), kSubject.map()},
      {bare.map(), bare.with("claims", "80").map()},
      {kSubject.without("username").map(), err("missing field `username`")},
      {kSubject.with("Email", "c0").map(), err("unknown field `Email`, expected " + seven)},
      {a({s("i"), s("s"), s("u"), "c0"}), err("invalid length 5, expected struct ProvisionSubject with 7 elements")},
      {a({s("i"), s("s")}), err("invalid length 2, expected struct ProvisionSubject with 7 elements")},
      {a({s("i"), s("s"), s("u"), "c0", "c0", "c2"}),
       m({s("idp_id"), s("i"), s("subject"), s("s"), s("username"), s("u"), s("active"), "c2", s("claims"), "80"})},
      {a({s("i"), s("s"), s("u"), "c0", "c0", "c2", "80", "c0"}),
       err("invalid length 8, expected 7 elements in sequence")},
      // claims: sorted by key, a repeated key keeps its last list, lists keep order and duplicates
      {kSubject.with("claims", m({s("groups"), a({s("g")}), s("dept"), "90", s("groups"), a({s("z"), s("z")})})).map(),
       kSubject.with("claims", m({s("dept"), "90", s("groups"), a({s("z"), s("z")})})).map()},
      {kSubject.with("claims", m({s("ab"), "90", s("a"), "90"})).map(),
       kSubject.with("claims", m({s("a"), "90", s("ab"), "90"})).map()},
      {kSubject.with("claims", m({s("dept"), s("eng")})).map(),
       err("invalid type: string \"eng\", expected a sequence")},
      {kSubject.with("claims", m({"01", "90"})).map(), err("invalid type: integer `1`, expected a string")},
      {kSubject.with("claims", "90").map(), err("invalid type: sequence, expected a map")},
      {kSubject.with("active", "01").map(), err("invalid type: integer `1`, expected a boolean")},
      {kSubject.with("email", "c0").map(), kSubject.without("email").map()},
  });
}

// Covers the query records for provisioned subjects and directory groups. Both have six fields,
// with `idp_id` and `limit` required.
TEST(IdentityProvisioning, Queries) {
  // The canonical query with a limit of 300.
  const std::string pq = m({s("idp_id"), s("okta"), s("limit"), "cd012c"});
  // `limit` is a u32. It refuses 2^32 and -1, but accepts the signed int16 form (d1012c), which is
  // rewritten as the unsigned cd012c. [okta] fails at position 2 (`limit`), because `after` at
  // position 1 is optional. The full six-element sequence shows the field order: idp_id, after,
  // limit, subject, principal_id, username.
  check(id::t_provisioned_query, {
      {pq, pq},
      {m({s("idp_id"), s("okta")}), err("missing field `limit`")},
      {m({s("idp_id"), s("okta"), s("limit"), "00"}), m({s("idp_id"), s("okta"), s("limit"), "00"})},
      {m({s("idp_id"), s("okta"), s("limit"), "cf0000000100000000"}),
       err("invalid value: integer `4294967296`, expected u32")},
      {m({s("idp_id"), s("okta"), s("limit"), "ff"}), err("invalid value: integer `-1`, expected u32")},
      {m({s("idp_id"), s("okta"), s("limit"), "d1012c"}), pq},
      {a({s("okta")}), err("invalid length 2, expected struct ProvisionedQuery with 6 elements")},
      {"90", err("invalid length 0, expected struct ProvisionedQuery with 6 elements")},
      {a({s("okta"), "c0", "cd012c"}), pq},
      {a({s("okta"), s("c"), "05", s("s"), s("p"), s("u")}),
       m({s("idp_id"), s("okta"), s("after"), s("c"), s("limit"), "05", s("subject"), s("s"), s("principal_id"),
          s("p"), s("username"), s("u")})},
      {m({s("group_id"), "c0"}),
       err("unknown field `group_id`, expected one of `idp_id`, `after`, `limit`, `subject`, `principal_id`, "
           "`username`")},
  });
  // Keys are written in declared order: idp_id, after, limit, group_id, display_name, external_id.
  // [okta, nil] fails at the required `limit`. Index 6 exceeds the six fields.
  check(id::t_directory_group_query, {
      {m({s("display_name"), s("Eng"), s("limit"), "05", s("idp_id"), s("okta")}),
       m({s("idp_id"), s("okta"), s("limit"), "05", s("display_name"), s("Eng")})},
      {m({s("subject"), "c0"}),
       err("unknown field `subject`, expected one of `idp_id`, `after`, `limit`, `group_id`, `display_name`, "
           "`external_id`")},
      {a({s("okta"), "c0"}), err("invalid length 2, expected struct DirectoryGroupQuery with 6 elements")},
      {m({s("idp_id"), s("okta"), s("limit"), "05", "06", "c0"}),
       err("invalid value: integer `6`, expected field index 0 <= i < 6")},
  });
}

// Exercises the directory-group record and its two-field reference.
TEST(IdentityProvisioning, DirectoryGroups) {
  // The canonical group, with a sorted, duplicate-free member list.
  const std::string g = m({s("idp_id"), s("okta"), s("group_id"), s("g1"), s("display_name"), s("Eng"), s("members"),
                           a({s("a"), s("b")})});
  // Unlike `email_domains`, members are sorted and deduplicated: [b, a, b] becomes [a, b], and "a"
  // sorts before "ab". Missing members are written as an empty sequence, but nil is refused. In
  // the sequence form, `external_id` is position 3 and members position 4. Two elements fail at
  // the required `display_name`, and six exceed the five fields.
  check(id::t_directory_group, {
      {g, g},
      {m({s("idp_id"), s("okta"), s("group_id"), s("g1"), s("display_name"), s("Eng"), s("members"),
          a({s("b"), s("a"), s("b")})}),
       g},
      {m({s("idp_id"), s("okta"), s("group_id"), s("g1"), s("display_name"), s("Eng")}),
       m({s("idp_id"), s("okta"), s("group_id"), s("g1"), s("display_name"), s("Eng"), s("members"), "90"})},
      {m({s("idp_id"), s("okta"), s("group_id"), s("g1"), s("display_name"), s("Eng"), s("members"), "c0"}),
       err("invalid type: unit value, expected a sequence")},
      {a({s("okta"), s("g1"), s("Eng"), s("x"), a({s("ab"), s("a")})}),
       m({s("idp_id"), s("okta"), s("group_id"), s("g1"), s("display_name"), s("Eng"), s("external_id"), s("x"),
          s("members"), a({s("a"), s("ab")})})},
      {a({s("okta"), s("g1")}), err("invalid length 2, expected struct DirectoryGroup with 5 elements")},
      {a({s("okta"), s("g1"), s("Eng"), "c0", "90", "c0"}), err("invalid length 6, expected 5 elements in sequence")},
  });
  // The canonical reference: both fields, which are both required.
  const std::string ref = m({s("idp_id"), s("okta"), s("group_id"), s("g1")});
  // With two fields, the unknown-field error lists them joined by "or". Key 01 is `group_id`, so
  // it collides with the named key. Index 2 is out of range, and a three-element sequence is too
  // long.
  check(id::t_directory_group_ref, {
      {ref, ref},
      {a({s("okta"), s("g1")}), ref},
      {m({s("idp_id"), s("okta"), s("group_id"), s("g1"), s("x"), "c0"}),
       err("unknown field `x`, expected `idp_id` or `group_id`")},
      {m({"02", "c0"}), err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {a({s("okta"), s("g1"), s("x")}), err("invalid length 3, expected 2 elements in sequence")},
      {a({s("okta")}), err("invalid length 1, expected struct DirectoryGroupRef with 2 elements")},
      {m({s("group_id"), s("g1"), "01", s("g2")}), err("duplicate field `group_id`")},
  });
}

}  // namespace
