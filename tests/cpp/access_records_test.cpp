// Grants and roles, elevation records, and the access check, role administration
// and elevation operations read and written as typed request operations.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "case_helpers.hpp"
#include "protocol/access/access.hpp"
#include "protocol/common/access_mode.hpp"
#include "protocol/method.hpp"

namespace {

namespace ac = ov::protocol::access;
using ov::test::a;
using ov::test::Case;
using ov::test::check;
using ov::test::err;
using ov::test::m;
using ov::test::roundtrip;
using ov::test::s;

// Hex written with blanks between the bytes, as a byte listing reads.
std::string hx(std::string spaced) {
  // Only spaces are removed, so a byte listing copied with a blank between bytes becomes the
  // contiguous hex that the other helpers build and compare; any other character is kept as it is.
  spaced.erase(std::remove(spaced.begin(), spaced.end(), ' '), spaced.end());
  return spaced;
}
using ov::test::b;
// The unit variant `name` spelled as a one-entry map.
std::string unit(const std::string& key, const std::string& value = "c0") { return "81" + key + value; }

// The shared tail of the error for an unknown action name. The variants are listed as Read, Write,
// Admin, and the cases below read index 0 as Read and refuse index 3.
const std::string kUnknownVariantActions = "expected one of `Read`, `Write`, `Admin`";

// Builds a grant map with keys in declaration order: role, resource, action, effect. Each argument
// is already encoded, so a caller passes `s(...)` for a plain name, or raw bytes to try another
// shape in that position.
std::string grant(const std::string& role, const std::string& resource, const std::string& action,
                  const std::string& effect) {
  return m({s("role"), role, s("resource"), resource, s("action"), action, s("effect"), effect});
}

// Grant reads both map and sequence forms. Map keys may be names, names as bytes, or field indexes
// in wider integer encodings. Unknown names and out-of-range indexes are skipped together with
// their values. Whatever the spelling, the record is written as the same four-key map.
TEST(Grant, FieldsScopesAndVocabularies) {
  // The written form that each accepted spelling of the same grant in the first group of cases is
  // expected to produce.
  const std::string canonical = grant(s("r"), s("All"), s("Admin"), s("Deny"));
  // The Graph selector as a one-entry map from the variant name to its text. The text is carried
  // unchanged and not checked.
  const std::string graph_g1 = "81" + s("Graph") + s("g1");
  // Each case pairs an input encoding with the bytes expected when it is written back, or with the
  // error expected on reading. A unit variant may be a bare name, or a one-entry map whose value
  // is nil or an empty map. Any other value is refused with "expected unit". A byte name that is
  // not valid UTF-8 is refused for the role. As a variant name it shows up in the error with a
  // replacement character.
  const Case cases[] = {
      {canonical, canonical},
      // Unknown names and out-of-range indexes are passed over with their values.
      {m({s("comment"), s("x"), s("role"), s("r"), s("resource"), s("All"), s("action"), s("Admin"), s("effect"),
          s("Deny")}), canonical},
      {m({s("role"), s("r"), "09", "c3", s("resource"), s("All"), s("action"), s("Admin"), s("effect"), s("Deny")}),
       canonical},
      {m({"00", s("r"), "cc01", s("All"), "cf0000000000000002", s("Admin"), b("effect"), s("Deny")}), canonical},
      {a({s("r"), s("All"), s("Admin"), s("Deny")}), canonical},
      {a({b("r"), s("All"), s("Admin"), s("Deny")}), canonical},
      {grant(s(""), s("All"), s("Read"), s("Allow")), grant(s(""), s("All"), s("Read"), s("Allow"))},
      // Selectors with a text; the text is not checked.
      {grant(s("r"), graph_g1, s("Write"), s("Allow")), grant(s("r"), graph_g1, s("Write"), s("Allow"))},
      {grant(s("r"), "81" + s("Pattern") + s(""), s("Read"), s("Allow")),
       grant(s("r"), "81" + s("Pattern") + s(""), s("Read"), s("Allow"))},
      {grant(s("r"), "8102" + b("lab\xC3\xA9"), s("Read"), s("Allow")),
       grant(s("r"), "81" + s("Label") + s("lab\xC3\xA9"), s("Read"), s("Allow"))},
      {grant(s("r"), unit(s("All"), "80"), s("Read"), s("Allow")), grant(s("r"), s("All"), s("Read"), s("Allow"))},
      {grant(s("r"), s("Graph"), s("Read"), s("Allow")), err("invalid type: unit variant, expected newtype variant")},
      {grant(s("r"), unit("04"), s("Read"), s("Allow")), err("invalid value: integer `4`, expected variant index 0 <= i < 4")},
      {grant(s("r"), "81" + s("Graph") + "01", s("Read"), s("Allow")), err("invalid type: integer `1`, expected a string")},
      {grant(s("r"), s("all"), s("Read"), s("Allow")),
       err("unknown variant `all`, expected one of `All`, `Pattern`, `Label`, `Graph`")},
      // Actions and effects.
      {grant(s("r"), s("All"), unit("00"), s("Allow")), grant(s("r"), s("All"), s("Read"), s("Allow"))},
      {grant(s("r"), s("All"), unit(b("Write")), s("Allow")), grant(s("r"), s("All"), s("Write"), s("Allow"))},
      {grant(s("r"), s("All"), unit(s("Read"), "01"), s("Allow")), err("invalid type: integer `1`, expected unit")},
      {grant(s("r"), s("All"), m({s("Read"), "c0", s("Write"), "c0"}), s("Allow")),
       err("invalid value: map, expected map with a single key")},
      {grant(s("r"), s("All"), "80", s("Allow")), err("invalid value: map, expected map with a single key")},
      {grant(s("r"), s("All"), s("read"), s("Allow")), err("unknown variant `read`, " + kUnknownVariantActions)},
      {grant(s("r"), s("All"), unit("03"), s("Allow")), err("invalid value: integer `3`, expected variant index 0 <= i < 3")},
      {grant(s("r"), s("All"), unit("cd0000"), s("Allow")), err("invalid type: integer `0`, expected variant identifier")},
      {grant(s("r"), s("All"), "00", s("Allow")), err("invalid type: integer `0`, expected string or map")},
      {grant(s("r"), s("All"), b("Read"), s("Allow")), err("invalid type: byte array, expected string or map")},
      {grant(s("r"), s("All"), s("Read"), s("allow")), err("unknown variant `allow`, expected `Allow` or `Deny`")},
      {grant(s("r"), s("All"), s("Read"), unit("02")), err("invalid value: integer `2`, expected variant index 0 <= i < 2")},
      {grant(s("r"), s("All"), s("Read"), unit("c4020fff")),
       err("unknown variant `\x0f\xEF\xBF\xBD`, expected `Allow` or `Deny`")},
      // Record shape.
      {m({s("role"), s("r"), s("resource"), s("All"), s("action"), s("Admin")}), err("missing field `effect`")},
      {m({s("resource"), s("All"), s("action"), s("Admin")}), err("missing field `role`")},
      {m({s("role"), s("r"), s("role"), "01"}), err("duplicate field `role`")},
      {m({"03", s("Deny"), s("effect"), "c0"}), err("duplicate field `effect`")},
      {m({"cd0001", s("All")}), err("invalid type: integer `1`, expected field identifier")},
      {m({"ff", s("All")}), err("invalid type: integer `-1`, expected field identifier")},
      {a({s("r"), s("All"), s("Admin")}), err("invalid length 3, expected struct Grant with 4 elements")},
      {a({s("r"), s("All"), s("Admin"), s("Deny"), "c0"}), err("invalid length 5, expected 4 elements in sequence")},
      {"c0", err("invalid type: unit value, expected struct Grant")},
      {grant("c402ff61", s("All"), s("Read"), s("Allow")), err("invalid value: byte array, expected a string")},
      {grant("01", s("All"), s("Read"), s("Allow")), err("invalid type: integer `1`, expected a string")},
  };
  // Runs every case against the grant type, comparing the written bytes or the error text.
  check(ac::t_grant, cases);
}

// A role needs only its name. `parents` defaults to an empty sequence when the key or the second
// element is absent. Nil is still refused there, because only a sequence is accepted. Unknown
// keys, named or indexed, are skipped.
TEST(Role, ParentsDefaultAndUnknownKeys) {
  // `parents` is written as an empty sequence even when it was left out, so every short spelling
  // below must produce this map.
  const std::string ops = m({s("name"), s("ops"), s("parents"), "90"});
  // A parent list with a repeat. The cases expect it to be written back with the order and the
  // repeat unchanged.
  const std::string with_parents = m({s("name"), s("ops"), s("parents"), a({s("b"), s("a"), s("b")})});
  // The sequence form takes one or two elements. An empty sequence fails on the struct length, and
  // a third element fails on the sequence length, so the two errors are worded differently.
  const Case cases[] = {
      {a({s("ops")}), ops},
      {m({s("name"), s("ops")}), ops},
      {m({s("name"), s("ops"), s("x"), "c0", "07", "c0"}), ops},
      {with_parents, with_parents},  // order and repeats kept
      {a({s("ops"), a({s("b"), s("a"), s("b")})}), with_parents},
      {"90", err("invalid length 0, expected struct Role with 2 elements")},
      {a({s("ops"), "90", "90"}), err("invalid length 3, expected 2 elements in sequence")},
      {m({s("parents"), "90"}), err("missing field `name`")},
      {m({s("name"), s("ops"), s("parents"), "c0"}), err("invalid type: unit value, expected a sequence")},
      {s("ops"), err("invalid type: string \"ops\", expected struct Role")},
  };
  // Checks the role cases against the role type.
  check(ac::t_role, cases);
}

// Unlike Grant and Role, this record refuses unknown keys. A named key fails with "unknown field".
// An index past the last field fails with the index range 0 <= i < 3.
TEST(RoleGraphGrant, UnknownKeysAreRefused) {
  // The written form. A three-element sequence must produce the same map, keys in declaration
  // order.
  const std::string rule = m({s("resource"), s("All"), s("action"), s("Read"), s("effect"), s("Allow")});
  // Both a short sequence and an empty sequence fail on the struct length of three.
  const Case cases[] = {
      {rule, rule},
      {a({s("All"), s("Read"), s("Allow")}), rule},
      {m({s("resource"), s("All"), s("action"), s("Read"), s("effect"), s("Allow"), s("comment"), s("x")}),
       err("unknown field `comment`, expected one of `resource`, `action`, `effect`")},
      {m({"03", s("x")}), err("invalid value: integer `3`, expected field index 0 <= i < 3")},
      {a({s("All"), s("Read")}), err("invalid length 2, expected struct RoleGraphGrant with 3 elements")},
      {"90", err("invalid length 0, expected struct RoleGraphGrant with 3 elements")},
  };
  // Checks the role-graph-grant cases against its type.
  check(ac::t_role_graph_grant, cases);
}

// RoleUpsert reads its keys in any order and writes them in declaration order. A nil or absent
// description is left out of the written map, while an empty scopes or graph_grants list is
// written. Scopes come back sorted with repeats dropped, so b, a, b becomes a, b. Graph grants
// keep their order and repeats.
TEST(RoleUpsert, ScopesAreASetAndDescriptionIsLeftOut) {
  // A rule with a Graph selector. It is used twice in `full` to show that graph grants keep
  // repeats while scopes do not.
  const std::string rule = m({s("resource"), "81" + s("Graph") + s("g"), s("action"), s("Write"), s("effect"), s("Deny")});
  // The smallest written form: no description key, and both lists written as empty sequences.
  const std::string bare = m({s("role_id"), s("r1"), s("name"), s("n"), s("scopes"), "90", s("graph_grants"), "90"});
  // Every field present. Scopes are already sorted and unique here, which is why the unordered and
  // repeated inputs below also write this map.
  const std::string full = m({s("role_id"), s("r1"), s("name"), s("n"), s("description"), s("d"), s("scopes"),
                              a({s("a"), s("b")}), s("graph_grants"), a({rule, rule})});
  // The tail of the unknown-field error. It lists the five fields in declaration order.
  const std::string names = "expected one of `role_id`, `name`, `description`, `scopes`, `graph_grants`";
  // The cases show empty strings accepted and an empty-string repeat collapsed to one scope. A key
  // spelled as invalid UTF-8 bytes is reported as an unknown field with a replacement character.
  // The sequence form may stop after the name or carry nil for the description, but it may hold at
  // most five elements.
  const Case cases[] = {
      {bare, bare},
      {m({s("name"), s("n"), s("role_id"), s("r1")}), bare},
      {m({s("role_id"), s("r1"), s("name"), s("n"), s("description"), "c0"}), bare},
      {a({s("r1"), s("n")}), bare},
      {a({s("r1"), s("n"), "c0"}), bare},
      {full, full},
      {m({s("graph_grants"), a({rule, a({"81" + s("Graph") + s("g"), s("Write"), s("Deny")})}), s("scopes"),
          a({s("b"), s("a"), b("b")}), s("description"), s("d"), s("name"), s("n"), s("role_id"), s("r1")}),
       full},
      {a({s("r1"), s("n"), s("d"), a({s("b"), s("a"), s("b")}), a({rule, rule})}), full},
      {m({s("role_id"), s(""), s("name"), s(""), s("scopes"), a({s(""), s("")})}),
       m({s("role_id"), s(""), s("name"), s(""), s("scopes"), a({s("")}), s("graph_grants"), "90"})},
      {m({s("role_id"), s("r1"), "05", "c0"}), err("invalid value: integer `5`, expected field index 0 <= i < 5")},
      {m({s("role_id"), s("r1"), s("extra"), "c0"}), err("unknown field `extra`, " + names)},
      {m({s("role_id"), s("r1"), "c402ff61", "c0"}), err("unknown field `\xEF\xBF\xBD" "a`, " + names)},
      {m({s("description"), "c0", s("description"), s("d")}), err("duplicate field `description`")},
      {m({s("role_id"), s("r1")}), err("missing field `name`")},
      {a({s("r1")}), err("invalid length 1, expected struct RoleUpsert with 5 elements")},
      {a({s("r1"), s("n"), "c0", "90", "90", "90"}), err("invalid length 6, expected 5 elements in sequence")},
      {m({s("role_id"), s("r1"), s("name"), s("n"), s("scopes"), "80"}), err("invalid type: map, expected a sequence")},
      {m({s("role_id"), s("r1"), s("name"), s("n"), s("scopes"), a({"01"})}),
       err("invalid type: integer `1`, expected a string")},
      {m({s("role_id"), s("r1"), s("name"), s("n"), s("graph_grants"), rule}),
       err("invalid type: map, expected a sequence")},
      {m({s("role_id"), s("r1"), s("name"), s("n"), s("graph_grants"), a({s("All")})}),
       err("invalid type: string \"All\", expected struct RoleGraphGrant")},
      {m({s("role_id"), s("r1"), s("name"), s("n"), s("description"), "01"}),
       err("invalid type: integer `1`, expected a string")},
  };
  // Checks the role-upsert cases against its type.
  check(ac::t_role_upsert, cases);
}

// ---- elevation records ----

TEST(ElevationScope, ActionsAsAccessModes) {
  // The expected written bytes for the scope with graph g1 and action write. Each accepted
  // spelling of that scope in the cases must produce exactly these bytes.
  const std::string write = hx("82 a5 67 72 61 70 68 a2 67 31 a6 61 63 74 69 6f 6e a5 77 72 69 74 65");
  // Builds a scope map whose action is an already-encoded value, so the action can be given as a
  // name, a unit-variant map, an index or a wrong type.
  auto scope = [](const std::string& action) { return m({s("graph"), s("g1"), s("action"), action}); };
  // The action is the shared access mode. Its names are lowercase, and index 1 reads as write. The
  // unit-variant map may carry nil or an empty map as its value. An empty map, or a map with two
  // keys, is refused as not a single-key map.
  const Case cases[] = {
      {scope(s("write")), write},
      {a({s("g1"), s("write")}), write},
      {scope(unit(s("write"))), write},
      {scope(unit(s("write"), "80")), write},
      {scope(unit("01")), write},
      {scope(unit(b("write"))), write},
      {scope(s("Write")), err("unknown variant `Write`, expected `read` or `write`")},
      {scope("01"), err("invalid type: integer `1`, expected string or map")},
      {scope(b("write")), err("invalid type: byte array, expected string or map")},
      {scope(unit(s("write"), "01")), err("invalid type: integer `1`, expected unit")},
      {scope(unit("02")), err("invalid value: integer `2`, expected variant index 0 <= i < 2")},
      {scope("80"), err("invalid value: map, expected map with a single key")},
      {scope(m({s("read"), "c0", s("write"), "c0"})), err("invalid value: map, expected map with a single key")},
      {scope("c0"), err("invalid type: unit value, expected string or map")},
      {m({s("graph"), s("g1")}), err("missing field `action`")},
      {m({s("graph"), s("g1"), s("action"), s("read"), s("mode"), s("read")}),
       err("unknown field `mode`, expected `graph` or `action`")},
      {a({s("g1")}), err("invalid length 1, expected struct ElevationScope with 2 elements")},
  };
  // Checks the scope cases. The extra call checks the access mode on its own: index 0 and the name
  // read are both written back as the name read.
  check(ac::t_elevation_scope, cases);
  // The shared mode on its own.
  check(ov::protocol::t_access_mode, {{s("read"), s("read")}, {unit("00"), s("read")}});
}

// A one-field record. It accepts its key by name, by name bytes or by index 0, and also a
// one-element sequence. An empty map fails as a missing field, and an empty sequence fails on the
// struct length.
TEST(ElevationRevoke, OneField) {
  // The expected written bytes for elevation e1, shared by all four accepted spellings of it.
  const std::string e1 = hx("81 ac 65 6c 65 76 61 74 69 6f 6e 5f 69 64 a2 65 31");
  const Case cases[] = {
      {e1, e1},
      {m({"00", s("e1")}), e1},
      {m({b("elevation_id"), s("e1")}), e1},
      {a({s("e1")}), e1},
      {m({s("elevation_id"), s("e1"), s("note"), s("x")}), err("unknown field `note`, expected `elevation_id`")},
      {m({"01", s("e1")}), err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {a({s("e1"), s("x")}), err("invalid length 2, expected 1 element in sequence")},
      {"90", err("invalid length 0, expected struct ElevationRevoke with 1 element")},
      {"80", err("missing field `elevation_id`")},
      {m({"c402ff61", s("e1")}), err("unknown field `\xEF\xBF\xBD" "a`, expected `elevation_id`")},
      {s("e1"), err("invalid type: string \"e1\", expected struct ElevationRevoke")},
  };
  // Checks the revoke cases against its type.
  check(ac::t_elevation_revoke, cases);
}

// The span is an unsigned 64-bit count accepted in any integer encoding. It is written in the
// smallest form that holds it. A negative integer and a float are refused even when the float is
// whole. Each scope in the list may itself be a map or a two-element sequence.
TEST(ElevationRequest, ScopesSpanAndJustification) {
  // A request with one scope and a span given in a fixed-width integer encoding.
  const std::string example = m({s("elevation_id"), s("e1"), s("scopes"), a({m({s("graph"), s("g1"), s("action"), s("read")})}),
                                 s("span_ms"), "ce000493e0", s("justification"), s("fix")});
  // The expected canonical bytes for `example`. The sequence spelling in the first cases must
  // write the same bytes.
  const std::string written = hx(
      "84 ac 65 6c 65 76 61 74 69 6f 6e 5f 69 64 a2 65 31 a6 73 63 6f 70 65 73 91 82 a5 67 72 61 70 68 a2 67 31 a6"
      " 61 63 74 69 6f 6e a4 72 65 61 64 a7 73 70 61 6e 5f 6d 73 ce 00 04 93 e0 ad 6a 75 73 74 69 66 69 63 61 74 69"
      " 6f 6e a3 66 69 78");
  // Builds a request map with given scopes and span, so the cases can vary just those two
  // encodings.
  auto req = [](const std::string& scopes, const std::string& span) {
    // The id and justification stay fixed, so any difference in output comes from the scopes or
    // the span.
    return m({s("elevation_id"), s("e1"), s("scopes"), scopes, s("span_ms"), span, s("justification"), s("j")});
  };
  // A small value sent in a signed or wider encoding is written in its shortest unsigned form, and
  // zero at full width shrinks too. A value needing the full width keeps it. Duplicate detection
  // matches a name with the index of the same field, so scopes by name and by index 1 collide.
  const Case cases[] = {
      {example, written},
      {hx("94 a2 65 31 91 92 a2 67 31 a4 72 65 61 64 ce 00 04 93 e0 a3 66 69 78"), written},
      {req("90", "d005"), req("90", "05")},
      {req("90", "cf0000000000000000"), req("90", "00")},
      {req("90", "cfffffffffffffffff"), req("90", "cfffffffffffffffff")},
      {req(a({a({s("g"), s("write")}), a({s("g"), s("write")})}), "00"),
       req(a({m({s("graph"), s("g"), s("action"), s("write")}), m({s("graph"), s("g"), s("action"), s("write")})}), "00")},
      {req("90", "ff"), err("invalid value: integer `-1`, expected u64")},
      {req("90", "cb3ff0000000000000"), err("invalid type: floating point `1.0`, expected u64")},
      {req("80", "00"), err("invalid type: map, expected a sequence")},
      {req(a({s("g1")}), "00"), err("invalid type: string \"g1\", expected struct ElevationScope")},
      {m({s("elevation_id"), s("e1"), s("span_ms"), "00"}), err("missing field `scopes`")},
      {m({"cd0001", "90"}), err("invalid type: integer `1`, expected field identifier")},
      {m({"01", "90", "01", "90"}), err("duplicate field `scopes`")},
      {m({s("scopes"), "90", "01", "c0"}), err("duplicate field `scopes`")},
      {m({s("elevation_id"), s("e1"), s("scope"), "90"}),
       err("unknown field `scope`, expected one of `elevation_id`, `scopes`, `span_ms`, `justification`")},
      {m({"04", s("e1")}), err("invalid value: integer `4`, expected field index 0 <= i < 4")},
      {a({s("e1"), "90", "00"}), err("invalid length 3, expected struct ElevationRequest with 4 elements")},
      {a({s("e1"), "90", "00", s("j"), s("x")}), err("invalid length 5, expected 4 elements in sequence")},
  };
  // Checks the elevation-request cases against its type.
  check(ac::t_elevation_request, cases);
}

// The request digest is carried as any text, empty included; nothing checks its form.
TEST(ElevationApproval, DigestIsAnyText) {
  // Builds an approval map around an encoded digest, so a nil digest can be tried.
  auto approval = [](const std::string& digest) { return m({s("elevation_id"), s("e1"), s("request_digest"), digest}); };
  // The sequence form needs both elements. A nil digest is refused, because only a string is
  // accepted.
  const Case cases[] = {
      {approval(s("")), approval(s(""))},
      {approval(s("not a digest")), approval(s("not a digest"))},
      {a({s("e1"), s("d1")}), approval(s("d1"))},
      {a({s("e1")}), err("invalid length 1, expected struct ElevationApproval with 2 elements")},
      {approval("c0"), err("invalid type: unit value, expected a string")},
      {m({s("elevation_id"), s("e1"), s("digest"), s("d")}),
       err("unknown field `digest`, expected `elevation_id` or `request_digest`")},
  };
  // Checks the approval cases against its type.
  check(ac::t_elevation_approval, cases);
}

// Parties keep their order and repeats. Delegation and standing are lowercase unit enums, given by
// name or by a one-entry map keyed by name or index.
TEST(ElevationActor, PartiesKeepOrderAndRepeats) {
  // The expected written bytes for the delegated approver actor with parties p2, p1, p2. The
  // sequence spelling below must match them.
  const std::string written = hx(
      "84 a8 61 67 65 6e 74 5f 69 64 a2 61 31 a7 70 61 72 74 69 65 73 93 a2 70 32 a2 70 31 a2 70 32 aa 64 65 6c 65"
      " 67 61 74 69 6f 6e a9 64 65 6c 65 67 61 74 65 64 a8 73 74 61 6e 64 69 6e 67 a8 61 70 70 72 6f 76 65 72");
  // Builds an actor whose parties are fixed as p2, p1, p2, varying only the two enum values.
  auto actor = [](const std::string& delegation, const std::string& standing) {
    return m({s("agent_id"), s("a1"), s("parties"), a({s("p2"), s("p1"), s("p2")}), s("delegation"), delegation,
              s("standing"), standing});
  };
  // In the sequence case, delegation is given as index 1 and standing as a name with an empty-map
  // value, and both are written back as plain names. When a unit-variant map has both a bad name
  // and a bad value, the unknown name is what the error reports.
  const Case cases[] = {
      {actor(s("delegated"), s("approver")), written},
      {a({s("a1"), a({s("p2"), s("p1"), s("p2")}), unit("01"), unit(s("approver"), "80")}), written},
      {actor(s("direct"), s("requester")), actor(s("direct"), s("requester"))},
      {actor(s("Direct"), s("requester")), err("unknown variant `Direct`, expected `direct` or `delegated`")},
      {actor(s("direct"), s("owner")), err("unknown variant `owner`, expected `requester` or `approver`")},
      {actor(unit("02"), s("owner")), err("invalid value: integer `2`, expected variant index 0 <= i < 2")},
      // The name is looked at before the value.
      {actor(s("direct"), unit(s("judge"), "01")), err("unknown variant `judge`, expected `requester` or `approver`")},
      {m({s("agent_id"), s("a1"), s("parties"), s("p1")}), err("invalid type: string \"p1\", expected a sequence")},
      {a({s("a1"), "90", s("direct")}), err("invalid length 3, expected struct ElevationActor with 4 elements")},
      {m({s("agent"), s("a1")}),
       err("unknown field `agent`, expected one of `agent_id`, `parties`, `delegation`, `standing`")},
  };
  // Checks the actor cases against its type.
  check(ac::t_elevation_actor, cases);
}

// ---- the operations ----

using ov::test::check_methods;
using ov::test::method_body;

// CheckAccess params are a map only: a sequence or nil fails as a struct variant of Method. Keys
// are accepted by name, as bytes or by index. Unknown keys and an index past 1 are refused. The
// access value follows the lowercase mode names.
TEST(CheckAccessMethod, AgentAndMode) {
  // The expected bytes of the whole written method body. Its params hold agent a1 with access
  // write, whichever key order or spelling was read.
  const std::string written = hx(
      "82 a6 6d 65 74 68 6f 64 ab 43 68 65 63 6b 41 63 63 65 73 73 a6 70 61 72 61 6d 73 82 a8 61 67 65 6e 74 5f 69"
      " 64 a2 61 31 a6 61 63 63 65 73 73 a5 77 72 69 74 65");
  // The tail of the unknown-field error for these params, naming both fields.
  const std::string fields = "expected `agent_id` or `access`";
  // Each entry pairs a method body with the body expected after writing it back, or with the
  // expected error. The empty agent id case shows that an empty text passes unchanged.
  check_methods({
      {method_body("CheckAccess", m({s("agent_id"), s("a1"), s("access"), s("write")})), written},
      {method_body("CheckAccess", m({s("access"), unit("01"), s("agent_id"), b("a1")})), written},
      {method_body("CheckAccess", m({"00", s("a1"), "01", s("write")})), written},
      {method_body("CheckAccess", m({s("agent_id"), s(""), s("access"), s("read")})),
       method_body("CheckAccess", m({s("agent_id"), s(""), s("access"), s("read")}))},
      {method_body("CheckAccess", m({s("agent_id"), s("a1")})), err("missing field `access`")},
      {method_body("CheckAccess", "80"), err("missing field `agent_id`")},
      {method_body("CheckAccess", a({s("a1"), s("write")})), err("invalid type: sequence, expected struct variant Method::CheckAccess")},
      {method_body("CheckAccess", "c0"), err("invalid type: unit value, expected struct variant Method::CheckAccess")},
      {method_body("CheckAccess", m({s("agent_id"), s("a1"), s("access"), s("read"), s("graph"), s("g")})),
       err("unknown field `graph`, " + fields)},
      {method_body("CheckAccess", m({"02", s("a1")})), err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {method_body("CheckAccess", m({"cd0000", s("a1")})), err("invalid type: integer `0`, expected field identifier")},
      {method_body("CheckAccess", m({s("agent_id"), s("a1"), s("access"), s("Read")})),
       err("unknown variant `Read`, expected `read` or `write`")},
      {method_body("CheckAccess", m({s("agent_id"), s("a1"), "00", "c0"})), err("duplicate field `agent_id`")},
  });
}

// The op is an externally tagged enum of five variants. List is a unit, taken by name or by index
// 4. The other variants need a payload, so a bare name fails. An AddGrant payload given as a
// sequence is written as a map. An AddRole payload drops unknown keys and gains an empty parents
// list.
TEST(RbacAdminMethod, Operations) {
  // The expected params map for the List op, with the op written as a plain name.
  const std::string list = hx("81 a2 6f 70 a4 4c 69 73 74");
  // The AddGrant variant written as a one-entry map holding the grant map. It is the expected form
  // after reading the grant as a four-element sequence.
  const std::string add_grant = hx(
      "81 a8 41 64 64 47 72 61 6e 74 84 a4 72 6f 6c 65 a1 72 a8 72 65 73 6f 75 72 63 65 a3 41 6c 6c a6 61 63 74 69"
      " 6f 6e a5 41 64 6d 69 6e a6 65 66 66 65 63 74 a4 44 65 6e 79");
  // Wraps an encoded op value in RbacAdmin params so that each case varies only the op.
  auto admin = [](const std::string& value) { return method_body("RbacAdmin", m({s("op"), value})); };
  // A List op given as a map with a payload is refused with "expected unit". The params themselves
  // refuse unknown keys, a second `op` key, index 1 and the sequence form.
  check_methods({
      {admin(s("List")), method_body("RbacAdmin", list)},
      {admin(unit("04")), method_body("RbacAdmin", list)},
      {admin("81" + s("AddGrant") + a({s("r"), s("All"), s("Admin"), s("Deny")})), method_body("RbacAdmin", "81" + s("op") + add_grant)},
      {admin("81" + s("RemoveGrant") + grant(s("r"), s("All"), s("Admin"), s("Deny"))),
       admin("81" + s("RemoveGrant") + grant(s("r"), s("All"), s("Admin"), s("Deny")))},
      {admin("81" + s("RemoveRole") + s("ops")), admin("81" + s("RemoveRole") + s("ops"))},
      {admin("81" + s("AddRole") + a({s("ops")})), admin("81" + s("AddRole") + m({s("name"), s("ops"), s("parents"), "90"}))},
      {admin("81" + s("AddRole") + m({s("name"), s("ops"), s("note"), s("x")})),
       admin("81" + s("AddRole") + m({s("name"), s("ops"), s("parents"), "90"}))},
      {admin(s("AddRole")), err("invalid type: unit variant, expected newtype variant")},
      {admin(s("RemoveGrant")), err("invalid type: unit variant, expected newtype variant")},
      {admin(unit("05")), err("invalid value: integer `5`, expected variant index 0 <= i < 5")},
      {admin(s("list")),
       err("unknown variant `list`, expected one of `AddRole`, `RemoveRole`, `AddGrant`, `RemoveGrant`, `List`")},
      {admin("81" + s("AddRole") + s("ops")), err("invalid type: string \"ops\", expected struct Role")},
      {admin("81" + s("List") + s("x")), err("invalid type: string \"x\", expected unit")},
      {method_body("RbacAdmin", m({s("op"), s("List"), s("op"), "01"})), err("duplicate field `op`")},
      {method_body("RbacAdmin", m({"01", s("List")})), err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {method_body("RbacAdmin", m({s("ops"), s("List")})), err("unknown field `ops`, expected `op`")},
      {method_body("RbacAdmin", "80"), err("missing field `op`")},
      {method_body("RbacAdmin", a({s("List")})), err("invalid type: sequence, expected struct variant Method::RbacAdmin")},
  });
}

// The elevation op is internally tagged: a map whose own `op` key names the variant by lowercase
// name or by index, with its payload under `request`. A two-element sequence of tag and payload is
// also read. The params pair the op with an optional actor. A nil actor is left out of the written
// params, so they shrink to one entry.
TEST(RbacElevationMethod, TaggedOperationsAndActor) {
  // The expected params for the list op: one entry, no actor, and an op map holding only its tag.
  const std::string list = hx("81 a2 6f 70 81 a2 6f 70 a4 6c 69 73 74");
  // The expected params for revoke: the op map holds the tag and the request record with elevation
  // e1.
  const std::string revoke = hx(
      "81 a2 6f 70 82 a2 6f 70 a6 72 65 76 6f 6b 65 a7 72 65 71 75 65 73 74 81 ac 65 6c 65 76 61 74 69 6f 6e 5f 69"
      " 64 a2 65 31");
  // The expected params for approve with an actor. The params map has two entries here because the
  // actor is present.
  const std::string approve = hx(
      "82 a2 6f 70 82 a2 6f 70 a7 61 70 70 72 6f 76 65 a7 72 65 71 75 65 73 74 82 ac 65 6c 65 76 61 74 69 6f 6e 5f"
      " 69 64 a2 65 31 ae 72 65 71 75 65 73 74 5f 64 69 67 65 73 74 a2 64 31 a5 61 63 74 6f 72 84 a8 61 67 65 6e 74"
      " 5f 69 64 a2 61 31 a7 70 61 72 74 69 65 73 90 aa 64 65 6c 65 67 61 74 69 6f 6e a6 64 69 72 65 63 74 a8 73 74"
      " 61 6e 64 69 6e 67 a8 61 70 70 72 6f 76 65 72");
  // The expected params for the request op. It shows a zero span and an empty scope list written
  // back as they are.
  const std::string request = hx(
      "81 a2 6f 70 82 a2 6f 70 a7 72 65 71 75 65 73 74 a7 72 65 71 75 65 73 74 84 ac 65 6c 65 76 61 74 69 6f 6e 5f"
      " 69 64 a2 65 31 a6 73 63 6f 70 65 73 90 a7 73 70 61 6e 5f 6d 73 00 ad 6a 75 73 74 69 66 69 63 61 74 69 6f 6e"
      " a1 6a");
  // The revoke payload, reused by the revoke cases in both key orders.
  const std::string e1 = m({s("elevation_id"), s("e1")});
  // Wraps an encoded op in params without an actor, for the cases that vary only the op.
  auto elev = [](const std::string& value) { return method_body("RbacElevation", m({s("op"), value})); };
  // An approver actor with no parties. Its written form appears inside the expected approve bytes.
  const std::string actor = m({s("agent_id"), s("a1"), s("parties"), "90", s("delegation"), s("direct"), s("standing"),
                               s("approver")});
  // The error for an unknown tag. The cases expect it even when an invalid payload comes before
  // the tag in the map, because the payload is read after the tag.
  const std::string other_op = "unknown variant `Approve`, expected one of `request`, `approve`, `revoke`, `list`";
  // The list op skips unknown keys, named or indexed, while revoke refuses them. The tag key must
  // be the name `op`: an index-0 key with no named tag still fails as a missing `op`, and so does
  // an empty sequence. A boolean tag is refused as not a variant identifier. At the params level,
  // an actor that is a plain string is refused.
  check_methods({
      {elev(m({s("op"), s("list")})), method_body("RbacElevation", list)},
      {elev(m({s("op"), s("list"), s("limit"), "0a", "07", "c0"})), method_body("RbacElevation", list)},
      {elev(a({s("list")})), method_body("RbacElevation", list)},
      {elev(m({s("op"), "03"})), method_body("RbacElevation", list)},
      {method_body("RbacElevation", m({s("actor"), "c0", s("op"), m({s("op"), s("list")})})), method_body("RbacElevation", list)},
      {elev(m({s("op"), s("revoke"), s("request"), e1})), method_body("RbacElevation", revoke)},
      {elev(m({s("request"), e1, s("op"), s("revoke")})), method_body("RbacElevation", revoke)},
      {elev(m({s("op"), "02", s("request"), e1})), method_body("RbacElevation", revoke)},
      {elev(m({b("op"), s("revoke"), "00", e1})), method_body("RbacElevation", revoke)},
      {elev(m({s("op"), s("revoke"), b("request"), e1})), method_body("RbacElevation", revoke)},
      {elev(a({s("revoke"), a({s("e1")})})), method_body("RbacElevation", revoke)},
      {method_body("RbacElevation", m({s("op"), m({s("op"), s("approve"), s("request"), m({s("elevation_id"), s("e1"),
                                  s("request_digest"), s("d1")})}), s("actor"), actor})),
       method_body("RbacElevation", approve)},
      {method_body("RbacElevation", m({"01", a({s("a1"), "90", s("direct"), s("approver")}), "00",
                               a({s("approve"), a({s("e1"), s("d1")})})})),
       method_body("RbacElevation", approve)},
      {elev(m({s("op"), s("request"), s("request"), m({s("elevation_id"), s("e1"), s("scopes"), "90", s("span_ms"), "00",
                                                         s("justification"), s("j")})})),
       method_body("RbacElevation", request)},
      // The operation's own shape.
      {elev(a({s("list"), "01"})), err("invalid length 1, expected 0 elements in sequence")},
      {elev(a({s("request")})), err("invalid length 0, expected struct variant RbacElevationOp::Request with 1 element")},
      {elev(a({s("revoke"), a({s("e1")}), a({s("e2")})})), err("invalid length 2, expected 1 element in sequence")},
      {elev(m({s("op"), s("revoke"), s("request"), e1, s("reason"), s("x")})),
       err("unknown field `reason`, expected `request`")},
      {elev(m({s("op"), s("revoke"), s("elevation_id"), s("e1")})), err("unknown field `elevation_id`, expected `request`")},
      {elev(m({s("op"), s("revoke"), "01", e1})), err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {elev(m({s("op"), s("revoke"), "cd0000", e1})), err("invalid type: integer `0`, expected field identifier")},
      {elev(m({s("op"), s("revoke"), s("request"), e1, "00", e1})), err("duplicate field `request`")},
      {elev(m({s("op"), s("approve")})), err("missing field `request`")},
      {elev(m({s("op"), s("Approve")})), err(other_op)},
      {elev(m({s("request"), "01", s("op"), s("Approve")})), err(other_op)},  // the payload is read after the tag
      {elev(m({s("op"), "04"})), err("invalid value: integer `4`, expected variant index 0 <= i < 4")},
      {elev(m({s("op"), "c3"})), err("invalid type: boolean `true`, expected variant identifier")},
      {elev(m({s("op"), s("revoke"), s("op"), s("list")})), err("duplicate field `op`")},
      {elev("80"), err("missing field `op`")},
      {elev(m({"00", s("list")})), err("missing field `op`")},
      {elev("90"), err("missing field `op`")},
      {elev(s("list")), err("invalid type: string \"list\", expected internally tagged enum RbacElevationOp")},
      {elev(m({s("op"), s("revoke"), s("request"), a({s("e1"), s("x")})})),
       err("invalid length 2, expected 1 element in sequence")},
      // The params.
      {method_body("RbacElevation", "80"), err("missing field `op`")},
      {method_body("RbacElevation", m({s("op"), m({s("op"), s("list")}), s("actor"), "c0", s("actor"), "c0"})),
       err("duplicate field `actor`")},
      {method_body("RbacElevation", m({"02", "c0"})), err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {method_body("RbacElevation", m({s("Op"), "c0"})), err("unknown field `Op`, expected `op` or `actor`")},
      {method_body("RbacElevation", a({m({s("op"), s("list")})})),
       err("invalid type: sequence, expected struct variant Method::RbacElevation")},
      {method_body("RbacElevation", m({s("op"), m({s("op"), s("list")}), s("actor"), s("a1")})),
       err("invalid type: string \"a1\", expected struct ElevationActor")},
  });
}

}  // namespace
