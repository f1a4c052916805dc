// Governance records and params: governed proposals, approvals and actors, the
// "op"-tagged governed change operation and its params, the multi-signature
// mutation params, and the control-lease states, JSON grants, requests and
// params. Each is read from hand-written MessagePack and written back.
#include <gtest/gtest.h>

#include <string>

#include "codec/schema.hpp"
#include "protocol/governance/governance.hpp"
#include "protocol/method.hpp"
#include "roundtrip.hpp"

namespace {

using ov::codec::K;
using ov::codec::Type;
using ov::test::Case;
using ov::test::Entries;
using ov::test::a;
using ov::test::check;
using ov::test::err;
using ov::test::m;
using ov::test::s;
namespace gv = ov::protocol::governance;

// Each of these six Types wraps a governance record schema so it can be checked on its own. Each
// is a method's params: the tests below show every one refusing the sequence form, with an error
// that names its Method struct variant, so each is read only from a map.
const Type t_governed_change{.k = K::Record, .rec = &gv::kGovernedChange};
const Type t_multisig{.k = K::Record, .rec = &gv::kApplyMultisigMutation};
const Type t_issue{.k = K::Record, .rec = &gv::kIssueControlLease};
const Type t_transition{.k = K::Record, .rec = &gv::kTransitionControlLease};
const Type t_get{.k = K::Record, .rec = &gv::kGetControlLease};
const Type t_list{.k = K::Record, .rec = &gv::kListControlLeases};

// A text as a bin.
using ov::test::b;

// ---- governed change records

const Entries kProposal{{{"change_id", s("c1")}, {"kind", s("k")}, {"target", s("t")}, {"digest", s("d")},
                         {"justification", s("j")}, {"proposal_ttl_ms", "cd012c"}, {"window_ms", "00"}}};
// This is the expected-field list that each unknown-field error for the proposal quotes. It
// follows the declared order, which is also the order of the field indexes 0 to 6 and of the keys
// in the canonical map that gets written.
const std::string kProposalFields =
    "one of `change_id`, `kind`, `target`, `digest`, `justification`, `proposal_ttl_ms`, `window_ms`";

// Every accepted form must write back the same canonical map: string keys in declared order, and
// each integer in its smallest encoding. The inputs cover a sequence, reversed keys, keys given as
// field indexes (including a u64-encoded 6 and a u8-encoded 5), a bin key, a bin text, and the
// signed int16 300 (d1012c), which comes back as the unsigned cd012c.
TEST(GovernedRecords, ProposalFormsAndBounds) {
  // kProposal.map() is used as both input and expected output, so the canonical form must stay the
  // same after one read and write.
  const std::string out = kProposal.map();
  // The bounds cases show that the u64 maximum is kept as it is, while an int64 42 shrinks to the
  // fixint 2a. A 64-character digest is kept without any check on its length or its characters. A
  // sequence of empty texts and zeros is written back as the full keyed map.
  check(gv::t_governed_proposal, {
      {out, out},
      {kProposal.seq(), out},
      {kProposal.reversed().map(), out},
      {m({"06", "00", "05", "cd012c", "04", s("j"), "03", s("d"), "02", s("t"), "01", s("k"), "00", s("c1")}), out},
      {m({"cf0000000000000006", "00", "cc05", "d1012c", "04", b("j"), "03", s("d"), "02", s("t"), "01", s("k"),
          b("change_id"), s("c1")}),
       out},
      // the whole u64 range, any digest text, empty texts
      {kProposal.with("proposal_ttl_ms", "cfffffffffffffffff").with("window_ms", "d3000000000000002a").map(),
       kProposal.with("proposal_ttl_ms", "cfffffffffffffffff").with("window_ms", "2a").map()},
      {kProposal.with("digest", s(std::string(64, 'F'))).map(), kProposal.with("digest", s(std::string(64, 'F'))).map()},
      {a({"a0", "a0", "a0", "a0", "a0", "00", "00"}),
       m({s("change_id"), "a0", s("kind"), "a0", s("target"), "a0", s("digest"), "a0", s("justification"), "a0",
          s("proposal_ttl_ms"), "00", s("window_ms"), "00"})},
  });
}

// Negative, float and nil values fail for a u64 field. Keys are matched with case, also when sent
// as a bin. Index 7 is one past the last field. A u16-encoded key 1 is refused as a field
// identifier, although the fixint, u8 and u64 forms pass. A duplicate is caught when its second
// copy comes by index or holds nil.
TEST(GovernedRecords, ProposalRefusals) {
  // When two fields are missing, the one declared earlier is reported. A short sequence is refused
  // with the struct name and its 7 elements. The eight-item sequence (0x98 header) gets the other
  // length message. A bin read as text must be valid UTF-8 and 0x80 alone is not, so it fails as
  // an invalid value, while an integer fails as an invalid type.
  check(gv::t_governed_proposal, {
      {kProposal.with("proposal_ttl_ms", "ff").map(), err("invalid value: integer `-1`, expected u64")},
      {kProposal.with("proposal_ttl_ms", "cb3ff0000000000000").map(), err("invalid type: floating point `1.0`, expected u64")},
      {kProposal.with("window_ms", "c0").map(), err("invalid type: unit value, expected u64")},
      {kProposal.with("ttl_ms", "00").map(), err("unknown field `ttl_ms`, expected " + kProposalFields)},
      {m({b("Kind"), s("k")}), err("unknown field `Kind`, expected " + kProposalFields)},
      {m({"07", s("x")}), err("invalid value: integer `7`, expected field index 0 <= i < 7")},
      {m({"cd0001", s("x")}), err("invalid type: integer `1`, expected field identifier")},
      {m({s("kind"), s("k"), s("kind"), "c0"}), err("duplicate field `kind`")},
      {m({s("kind"), s("k"), "01", s("k")}), err("duplicate field `kind`")},
      {kProposal.without("window_ms").map(), err("missing field `window_ms`")},
      {kProposal.without("window_ms").without("kind").map(), err("missing field `kind`")},
      {a({s("c1"), s("k")}), err("invalid length 2, expected struct GovernedProposal with 7 elements")},
      {"98" + kProposal.values(7) + "00", err("invalid length 8, expected 7 elements in sequence")},
      {kProposal.with("kind", "c4026180").map(), err("invalid value: byte array, expected a string")},
      {kProposal.with("kind", "01").map(), err("invalid type: integer `1`, expected a string")},
      {s("c1"), err("invalid type: string \"c1\", expected struct GovernedProposal")},
  });
}

// The approval has change_id at index 0 and digest at index 1. The literal example is what the
// map, the two-item sequence and the indexed map all write back, so it pins the canonical bytes.
// Index 2 is one past the end, and the short and long sequences give the two different length
// messages.
TEST(GovernedRecords, ApprovalWorkedExample) {
  const std::string example = "82a96368616e67655f6964a26331a6646967657374a26431";
  check(gv::t_governed_approval, {
      {example, example},
      {"92a26331a26431", example},
      {m({"00", s("c1"), "01", s("d1")}), example},
      {a({s("c1")}), err("invalid length 1, expected struct GovernedApproval with 2 elements")},
      {a({s("c1"), s("d1"), s("x")}), err("invalid length 3, expected 2 elements in sequence")},
      {m({s("change"), s("c1")}), err("unknown field `change`, expected `change_id` or `digest`")},
      {m({"02", s("c1")}), err("invalid value: integer `2`, expected field index 0 <= i < 2")},
  });
}

// parties is written as given, keeping its order and its repeats. scopes is written sorted
// ascending with repeats dropped, so write, read, write comes back as read, write. delegated takes
// only a MessagePack boolean (c3 is true, c2 is false), and the integer 1 fails. The sequence form
// takes agent_id, parties, delegated and scopes in that order.
TEST(GovernedRecords, ActorKeepsPartiesAndSortsScopes) {
  // written is the expected output for the first two inputs; its scopes are already sorted and
  // free of repeats, and its parties keep p2 before p1.
  const std::string written = m({s("agent_id"), s("a"), s("parties"), a({s("p2"), s("p1")}), s("delegated"), "c3",
                                 s("scopes"), a({s("read"), s("write")})});
  // The refusals cover scopes given as a string instead of an array, a nil inside parties, and a
  // three-item sequence that is short of the four fields.
  check(gv::t_governed_actor, {
      {m({s("agent_id"), s("a"), s("parties"), a({s("p2"), s("p1")}), s("delegated"), "c3", s("scopes"),
          a({s("write"), s("read"), s("write")})}),
       written},
      {a({s("a"), a({s("p2"), s("p1")}), "c3", a({b("write"), s("read")})}), written},
      // repeated parties stay; empty lists are 0x90
      {a({s("a"), a({s("p"), s("p")}), "c2", "90"}),
       m({s("agent_id"), s("a"), s("parties"), a({s("p"), s("p")}), s("delegated"), "c2", s("scopes"), "90"})},
      {a({s("a"), "90", "01", "90"}), err("invalid type: integer `1`, expected a boolean")},
      {a({s("a"), "90", "c2", s("read")}), err("invalid type: string \"read\", expected a sequence")},
      {a({s("a"), a({s("p"), "c0"}), "c2", "90"}), err("invalid type: unit value, expected a string")},
      {m({s("scope"), "90"}), err("unknown field `scope`, expected one of `agent_id`, `parties`, `delegated`, `scopes`")},
      {a({s("a"), "90", "c2"}), err("invalid length 3, expected struct GovernedActor with 4 elements")},
  });
}

// ---- the governed change operation and its params

const std::string kRevoke = m({s("op"), s("revoke"), s("change_id"), s("c1")});
// kList is the list variant with only its tag, and kRevoke is the revoke variant with its one
// field. Both are reused below as the op value nested inside the params and inside whole method
// bodies.
const std::string kList = m({s("op"), s("list")});

// The op is an internally tagged enum: the tag sits under op in the same map as the variant's own
// fields. The tag may appear anywhere in the map, as a bin, or as a variant index of any integer
// width (propose 0, approve 1, revoke 2, get 3, list 4). The sequence form puts the variant name
// first and the fields after it. Every form writes back as a map with op first.
TEST(GovernedChangeOp, EveryVariantInEveryForm) {
  // propose nests the whole proposal under request, so the inner record is canonicalized as well:
  // the kProposal.seq() input comes back as kProposal.map().
  const std::string propose = m({s("op"), s("propose"), s("request"), kProposal.map()});
  // approve nests the approval example bytes under request, so both indexed and reordered approval
  // maps must come back to exactly those bytes.
  const std::string approve = m({s("op"), s("approve"), s("request"), "82a96368616e67655f6964a26331a6646967657374a26431"});
  // get accepts an empty change_id and writes it back as the empty text a0.
  const std::string get = m({s("op"), s("get"), s("change_id"), "a0"});
  // list takes no fields. When it is read as a map, any other entries after the tag are dropped:
  // an unknown name, a field index and nil keys. A list sequence with an extra item is refused in
  // the next test.
  check(gv::t_governed_change_op, {
      {propose, propose},
      {m({s("request"), kProposal.seq(), "c4026f70", s("propose")}), propose},  // tag last, as bin
      {a({s("propose"), kProposal.seq()}), propose},
      {m({s("op"), "00", "00", kProposal.map()}), propose},  // tag and field by index
      {a({s("approve"), "92a26331a26431"}), approve},
      {m({s("op"), "01", s("request"), m({s("digest"), s("d1"), s("change_id"), s("c1")})}), approve},
      {kRevoke, kRevoke},
      {m({s("change_id"), s("c1"), s("op"), s("revoke")}), kRevoke},
      {m({s("op"), "02", s("change_id"), s("c1")}), kRevoke},
      {m({s("op"), "cf0000000000000002", b("change_id"), b("c1")}), kRevoke},
      {a({s("revoke"), s("c1")}), kRevoke},
      {a({s("get"), s("")}), get},
      {kList, kList},
      {a({s("list")}), kList},
      {a({"04"}), kList},
      // list drops whatever else its map holds
      {m({s("op"), s("list"), s("limit"), "0a", "07", "c0", "c0", "c0"}), kList},
  });
}

// The top level must be a map or a sequence, and an empty one of either has no op. Variant names
// are matched with case, and an unknown name is reported even when the tag comes after the
// payload. Index 5 is out of range, and u16 or nil tags fail as variant identifiers. Inside a
// payload the usual struct rules apply: declared fields only, index bounds, duplicates and missing
// fields.
TEST(GovernedChangeOp, Refusals) {
  check(gv::t_governed_change_op, {
      {s("list"), err("invalid type: string \"list\", expected internally tagged enum GovernedChangeOp")},
      {"c0", err("invalid type: unit value, expected internally tagged enum GovernedChangeOp")},
      {"80", err("missing field `op`")},
      {"90", err("missing field `op`")},
      {m({s("change_id"), s("c1")}), err("missing field `op`")},
      {m({s("op"), s("get"), s("op"), s("list")}), err("duplicate field `op`")},
      {m({s("op"), s("Revoke"), s("change_id"), s("c1")}),
       err("unknown variant `Revoke`, expected one of `propose`, `approve`, `revoke`, `get`, `list`")},
      {m({s("change_id"), "01", s("op"), s("Revoke")}),  // the payload is read after the tag
       err("unknown variant `Revoke`, expected one of `propose`, `approve`, `revoke`, `get`, `list`")},
      {m({s("op"), "05"}), err("invalid value: integer `5`, expected variant index 0 <= i < 5")},
      {m({s("op"), "cd0001"}), err("invalid type: integer `1`, expected variant identifier")},
      {m({s("op"), "c0"}), err("invalid type: unit value, expected variant identifier")},
      {a({s("list"), "01"}), err("invalid length 1, expected 0 elements in sequence")},
      {m({s("op"), s("get"), s("change_id"), s("c1"), s("digest"), s("d")}),
       err("unknown field `digest`, expected `change_id`")},
      {m({s("op"), s("get"), "01", s("c1")}), err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {m({s("op"), s("get"), s("change_id"), s("c1"), "00", s("c2")}), err("duplicate field `change_id`")},
      {m({s("op"), s("get")}), err("missing field `change_id`")},
      {m({s("op"), s("propose")}), err("missing field `request`")},
      {a({s("revoke")}), err("invalid length 0, expected struct variant GovernedChangeOp::Revoke with 1 element")},
      {a({s("propose")}), err("invalid length 0, expected struct variant GovernedChangeOp::Propose with 1 element")},
      {a({s("revoke"), s("c1"), s("c2")}), err("invalid length 2, expected 1 element in sequence")},
      // errors of the nested records come through unchanged
      {a({s("approve"), a({s("c1")})}), err("invalid length 1, expected struct GovernedApproval with 2 elements")},
      {m({s("op"), s("revoke"), s("change_id"), "c40180"}), err("invalid value: byte array, expected a string")},
  });
}

// The change params have op at index 0 and an optional actor at index 1. A nil actor is read as
// absent and is left out of the written map rather than written as nil. A present actor is
// canonicalized, so an actor in sequence form comes back as a map with its scopes sorted and
// without repeats.
TEST(GovernedChangeParams, ActorIsLeftOutWhenAbsent) {
  // This is the expected canonical actor: parties is empty, delegated is false, and scopes a, b is
  // already in order.
  const std::string actor = m({s("agent_id"), s("a"), s("parties"), "90", s("delegated"), "c2", s("scopes"),
                               a({s("a"), s("b")})});
  // listed is the params with only op, whose value is itself the kList map, so op appears at both
  // levels.
  const std::string listed = m({s("op"), kList});
  check(t_governed_change, {
      {listed, listed},
      {m({s("actor"), "c0", s("op"), kList}), listed},
      {m({"00", kRevoke}), m({s("op"), kRevoke})},
      {m({s("op"), kList, s("actor"), a({s("a"), "90", "c2", a({s("b"), s("a"), s("b")})})}),
       m({s("op"), kList, s("actor"), actor})},
      {m({b("actor"), actor, "00", kList}), m({s("op"), kList, s("actor"), actor})},
  });
  // A nil actor does not make up for a missing op, and two nil actors still count as a duplicate.
  // Index 2 is past op and actor. Keys are matched with case. A boolean key is not a field
  // identifier. Params in sequence form are refused, and actor must be a struct, not a string.
  check(t_governed_change, {
      {"80", err("missing field `op`")},
      {m({s("actor"), "c0"}), err("missing field `op`")},
      {m({s("op"), kList, s("op"), kList}), err("duplicate field `op`")},
      {m({s("actor"), "c0", s("actor"), "c0"}), err("duplicate field `actor`")},
      {m({"02", kList}), err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {m({s("Op"), kList}), err("unknown field `Op`, expected `op` or `actor`")},
      {m({"c2", kList}), err("invalid type: boolean `false`, expected field identifier")},
      {a({kList}), err("invalid type: sequence, expected struct variant Method::GovernedChange")},
      {m({s("op"), kList, s("actor"), s("a")}), err("invalid type: string \"a\", expected struct GovernedActor")},
  });
}

// ---- multi-signature mutation params

TEST(MultisigParams, WorkedExampleAndUncheckedThreshold) {
  // given has two signatures and threshold 2, in the declared order signatures, threshold,
  // mutation_type, query, which is index 0 to 3.
  const Entries given{{{"signatures", a({s("a"), s("b")})}, {"threshold", "02"}, {"mutation_type", s("t")}, {"query", s("q")}}};
  // These are the canonical bytes, spaced for reading only; the loop below removes the spaces
  // before the comparison.
  const std::string example = "84aa7369676e617475726573 92a161a162 a97468726573686f6c64 02 ad6d75746174696f6e5f74797065 a174 a57175657279 a171";
  std::string compact;
  // Every space is removed, so compact is the unbroken hex that the expected output is compared
  // against.
  for (char ch : example) if (ch != ' ') compact += ch;
  // The threshold is a usize read with no tie to the signature list: 5 with two signatures, 0 with
  // none, and repeated signatures all round-trip unchanged. An int16 300 writes back as the
  // unsigned u16 form. Negative and float thresholds fail, and each signature must be text. With
  // threshold and query both missing, threshold is reported because it is declared first.
  check(t_multisig, {
      {given.map(), compact},
      {given.reversed().map(), compact},
      {m({"00", a({b("a"), s("b")}), "01", "d002", "02", s("t"), "03", s("q")}), compact},
      {given.with("threshold", "05").map(), given.with("threshold", "05").map()},
      {given.with("threshold", "00").with("signatures", "90").map(), given.with("threshold", "00").with("signatures", "90").map()},
      {given.with("signatures", a({s("a"), s("a")})).map(), given.with("signatures", a({s("a"), s("a")})).map()},
      {given.with("threshold", "d1012c").map(), given.with("threshold", "cd012c").map()},
      {given.with("threshold", "ff").map(), err("invalid value: integer `-1`, expected usize")},
      {given.with("threshold", "cb4000000000000000").map(), err("invalid type: floating point `2.0`, expected usize")},
      {given.with("signatures", s("a")).map(), err("invalid type: string \"a\", expected a sequence")},
      {given.with("signatures", a({"c401ff"})).map(), err("invalid value: byte array, expected a string")},
      {given.with("signature", "90").map(),
       err("unknown field `signature`, expected one of `signatures`, `threshold`, `mutation_type`, `query`")},
      {m({"04", "90"}), err("invalid value: integer `4`, expected field index 0 <= i < 4")},
      {given.without("threshold").without("query").map(), err("missing field `threshold`")},
      {given.seq(), err("invalid type: sequence, expected struct variant Method::ApplyMultisigMutation")},
  });
}

// ---- control leases

TEST(ControlLeaseStates, UnitEnumerationForms) {
  // The canonical form of a unit variant is its bare name as a string.
  const std::string revoked = s("revoked");
  // The final status is a unit-only enum of consumed, revoked and expired (indexes 0 to 2), with
  // no active. It accepts a bare name, or a one-entry map whose key is the name, a bin of the
  // name, or an index (fixint or u64), and whose value is nil or an empty map. A bare bin or
  // integer, a non-unit value, an empty or two-entry map, index 3, a u16 key and a name with
  // different case all fail.
  check(gv::t_control_lease_final_status, {
      {revoked, revoked},
      {m({revoked, "c0"}), revoked},
      {m({revoked, "80"}), revoked},
      {m({"01", "c0"}), revoked},
      {m({"cf0000000000000001", "c0"}), revoked},
      {m({b("revoked"), "c0"}), revoked},
      {s("active"), err("unknown variant `active`, expected one of `consumed`, `revoked`, `expired`")},
      {s("Revoked"), err("unknown variant `Revoked`, expected one of `consumed`, `revoked`, `expired`")},
      {m({revoked, "01"}), err("invalid type: integer `1`, expected unit")},
      {"80", err("invalid value: map, expected map with a single key")},
      {m({revoked, "c0", s("expired"), "c0"}), err("invalid value: map, expected map with a single key")},
      {"01", err("invalid type: integer `1`, expected string or map")},
      {b("revoked"), err("invalid type: byte array, expected string or map")},
      {m({"03", "c0"}), err("invalid value: integer `3`, expected variant index 0 <= i < 3")},
      {m({"cd0001", "c0"}), err("invalid type: integer `1`, expected variant identifier")},
  });
  // The full status adds active at index 0, which shifts every other state. Here index 0 is active
  // and 4 is past expired, while in the final status index 1 means revoked.
  check(gv::t_control_lease_status, {
      {m({"00", "c0"}), s("active")},
      {s("expired"), s("expired")},
      {s("Active"), err("unknown variant `Active`, expected one of `active`, `consumed`, `revoked`, `expired`")},
      {m({"04", "c0"}), err("invalid value: integer `4`, expected variant index 0 <= i < 4")},
  });
}

// The grant is a JSON object carried in MessagePack and is rewritten in JSON terms. Keys are
// sorted ascending, and a repeated key keeps its later value. NaN becomes null and a 32-bit float
// is widened to 64 bits. Integers shrink to their smallest form, so int64 5 becomes 05 and int8 -5
// becomes fb. Nested maps and arrays are kept. A byte-array value has no JSON counterpart and is
// refused.
TEST(ControlLeaseGrant, PlainJsonObject) {
  // The key rules depend on depth. At the top level a bin key is read as text wherever it sits,
  // but inside a nested map it fails with "expected a string key". A bin key that is not valid
  // UTF-8 and any integer key fail at the top level, also when they follow a valid entry.
  check(gv::t_json_object, {
      {"80", "80"},
      {m({s("b"), "01", s("a"), "02"}), m({s("a"), "02", s("b"), "01"})},               // ascending keys
      {m({s("a"), "01", s("a"), "02"}), m({s("a"), "02"})},                               // the later value wins
      {m({s("n"), "cb7ff8000000000000"}), m({s("n"), "c0"})},                              // NaN becomes null
      {m({s("f"), "ca3fc00000"}), m({s("f"), "cb3ff8000000000000"})},                      // widened
      {m({s("i"), "d30000000000000005", s("j"), "d0fb"}), m({s("i"), "05", s("j"), "fb"})},
      {m({s("a"), "01", b("b"), m({s("x"), a({"c3", "c0"})})}), m({s("a"), "01", s("b"), m({s("x"), a({"c3", "c0"})})})},
      {"c0", err("invalid type: unit value, expected a map")},
      {s("x"), err("invalid type: string \"x\", expected a map")},
      {a({"80"}), err("invalid type: sequence, expected a map")},
      {m({s("a"), "c40100"}), err("invalid type: byte array, expected any valid JSON value")},
      {m({b("b"), "01", s("a"), "02"}), m({s("a"), "02", s("b"), "01"})},  // a top-level key may be a bin, first or not
      {m({s("a"), m({b("x"), "01"})}), err("invalid type: byte array, expected a string key")},  // not a nested first key
      {m({"c401ff", "01"}), err("invalid value: byte array, expected a string")},
      {m({"01", "02"}), err("invalid type: integer `1`, expected a string")},
      {m({s("a"), "01", "02", "03"}), err("invalid type: integer `2`, expected a string")},
      {m({s("a"), "01", "c401ff", "03"}), err("invalid value: byte array, expected a string")},
  });
}

// The eight fields are in declared order, index 0 to 7. issued_at_ms 10 is later than
// expires_at_ms 5, yet the request still round-trips, so reading it does not check the order of
// its timestamps.
const Entries kIssue{{{"tenant", s("t")}, {"lease_id", s("l")}, {"kind", s("k")}, {"grant", m({s("a"), "01"})},
                      {"issued_at_ms", "0a"}, {"expires_at_ms", "05"}, {"hard_expires_at_ms", "05"},
                      {"idempotency_key", s("i")}}};

// The issue params hold a single field, request at index 0, and the outer and inner records each
// follow the struct rules on their own. The inner request may be a sequence, or an indexed map in
// reversed order under a bin outer key, and all are written back as the canonical inner map under
// the string key request. Zero and empty values are accepted, including an empty grant map.
TEST(ControlLeaseIssue, RequestUnderTheRequestKey) {
  const std::string out = m({s("request"), kIssue.map()});
  // A nine-item request is judged on length only after its eight fields are read, so a nil grant
  // there is reported first. A missing kind is reported before a missing grant. A negative
  // timestamp fails as u64. The outer key must be exactly request, so a bin with changed case
  // fails. The u16 key 0 fails where the fixint 00 works.
  check(t_issue, {
      {out, out},
      {m({"00", kIssue.seq()}), out},
      {m({b("request"), m({"07", s("i"), "06", "05", "05", "05", "04", "0a", "03", m({s("a"), "01"}), "02", s("k"),
                           "01", s("l"), "00", s("t")})}),
       out},
      {m({s("request"), a({"a0", "a0", "a0", "80", "00", "00", "00", "a0"})}),
       m({s("request"), m({s("tenant"), "a0", s("lease_id"), "a0", s("kind"), "a0", s("grant"), "80",
                           s("issued_at_ms"), "00", s("expires_at_ms"), "00", s("hard_expires_at_ms"), "00",
                           s("idempotency_key"), "a0"})})},
      {m({s("request"), a({s("t"), s("l"), s("k")})}),
       err("invalid length 3, expected struct IssueControlLeaseRequest with 8 elements")},
      {m({s("request"), "99" + kIssue.values(8) + "c0"}), err("invalid length 9, expected 8 elements in sequence")},
      // the eight fields are read before the length is judged
      {m({s("request"), "99" + kIssue.with("grant", "c0").values(8) + "c0"}),
       err("invalid type: unit value, expected a map")},
      {m({s("request"), kIssue.without("kind").without("grant").map()}), err("missing field `kind`")},
      {m({s("request"), kIssue.with("issued_at_ms", "fb").map()}), err("invalid value: integer `-5`, expected u64")},
      {m({s("request"), kIssue.with("grant", "c0").map()}), err("invalid type: unit value, expected a map")},
      {m({s("request"), m({"08", "c0"})}), err("invalid value: integer `8`, expected field index 0 <= i < 8")},
      {m({s("request"), m({s("lease"), "c0"})}),
       err("unknown field `lease`, expected one of `tenant`, `lease_id`, `kind`, `grant`, `issued_at_ms`, "
           "`expires_at_ms`, `hard_expires_at_ms`, `idempotency_key`")},
      {m({s("request"), s("r")}), err("invalid type: string \"r\", expected struct IssueControlLeaseRequest")},
      {m({s("lease"), "c0"}), err("unknown field `lease`, expected `request`")},
      {m({b("requesT"), "c0"}), err("unknown field `requesT`, expected `request`")},
      {m({"01", "c0"}), err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {m({"cd0000", "c0"}), err("invalid type: integer `0`, expected field identifier")},
      {m({s("request"), kIssue.seq(), "00", kIssue.seq()}), err("duplicate field `request`")},
      {"80", err("missing field `request`")},
      {a({kIssue.seq()}), err("invalid type: sequence, expected struct variant Method::IssueControlLease")},
  });
}

// The transition request has five fields, and to is the final-status enum. The one-entry map {1:
// {}} therefore reads as revoked, index 1 of consumed, revoked and expired, and active is refused.
// expected_revision takes the full u64 range and refuses a negative value. With to and tenant both
// missing, tenant is reported because it is declared first.
TEST(ControlLeaseTransition, RequestAndRead) {
  const Entries given{{{"tenant", s("t")}, {"lease_id", s("l")}, {"expected_revision", "00"},
                       {"to", s("revoked")}, {"idempotency_key", s("i")}}};
  const std::string out = m({s("request"), given.map()});
  check(t_transition, {
      {out, out},
      {m({s("request"), a({s("t"), s("l"), "00", m({"01", "80"}), s("i")})}), out},
      {m({s("request"), given.with("expected_revision", "cfffffffffffffffff").map()}),
       m({s("request"), given.with("expected_revision", "cfffffffffffffffff").map()})},
      {m({s("request"), given.with("expected_revision", "ff").map()}), err("invalid value: integer `-1`, expected u64")},
      {m({s("request"), given.with("to", s("active")).map()}),
       err("unknown variant `active`, expected one of `consumed`, `revoked`, `expired`")},
      {m({s("request"), a({s("t"), s("l"), "00", s("revoked")})}),
       err("invalid length 4, expected struct TransitionControlLeaseRequest with 5 elements")},
      {m({s("request"), "96" + given.values(5) + "c0"}), err("invalid length 6, expected 5 elements in sequence")},
      {m({s("request"), m({"05", "c0"})}), err("invalid value: integer `5`, expected field index 0 <= i < 5")},
      {m({s("request"), given.without("to").without("tenant").map()}), err("missing field `tenant`")},
      {m({s("request"), "c0"}), err("invalid type: unit value, expected struct TransitionControlLeaseRequest")},
      {a({given.seq()}), err("invalid type: sequence, expected struct variant Method::TransitionControlLease")},
  });
  // The get params hold tenant at index 0 and lease_id at index 1 directly, with no request
  // wrapper. Indexed keys, bin keys and bin values are read back as text in declared order.
  const std::string got = m({s("tenant"), s("t"), s("lease_id"), s("l")});
  // The get params refuse an extra field, index 2 and the sequence form. They report whichever of
  // the two fields is missing, and catch tenant repeated through its index 0.
  check(t_get, {
      {got, got},
      {m({"01", b("l"), b("tenant"), s("t")}), got},
      {m({s("tenant"), s("t"), s("lease_id"), s("l"), s("kind"), s("k")}),
       err("unknown field `kind`, expected `tenant` or `lease_id`")},
      {m({"02", s("x")}), err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {a({s("t"), s("l")}), err("invalid type: sequence, expected struct variant Method::GetControlLease")},
      {m({s("lease_id"), s("l")}), err("missing field `tenant`")},
      {m({s("tenant"), s("t")}), err("missing field `lease_id`")},
      {m({s("tenant"), s("t"), "00", s("u")}), err("duplicate field `tenant`")},
  });
}

// The list request has six fields: tenant, kind, status, grant_match, cursor and limit. Unlike
// actor, absent optional fields are written out as nil (c0) instead of being left out, and tenant
// and limit must be present. limit is a u32: a u64-encoded 4294967295 is accepted and written as
// ceffffffff, while 4294967296, int32 -1 and the float 0.0 are refused.
TEST(ControlLeaseList, OptionalFiltersAndLimit) {
  // This helper puts an inner value under the request key, where the list params expect the
  // request.
  const auto request = [](const std::string& r) { return m({s("request"), r}); };
  // bare is the canonical form when only tenant and limit 0 are given, with every option written
  // as nil.
  const std::string bare = request(m({s("tenant"), s("t"), s("kind"), "c0", s("status"), "c0", s("grant_match"), "c0",
                                      s("cursor"), "c0", s("limit"), "00"}));
  // full sets every option: status active, an empty grant_match map, and limit at the u32 maximum.
  const std::string full = request(m({s("tenant"), s("t"), s("kind"), s("k"), s("status"), s("active"),
                                      s("grant_match"), "80", s("cursor"), s("c"), s("limit"), "ceffffffff"}));
  // A six-item sequence is accepted, with status given as the indexed map {0: nil}, which means
  // active. Seven items fail on the count. However, if the second of seven items has the wrong
  // type, that is reported first, because the items are read before the length is judged. With
  // tenant and limit both missing, tenant is reported.
  check(t_list, {
      {request(m({s("limit"), "00", s("tenant"), s("t")})), bare},
      {request(a({s("t"), "c0", "c0", "c0", "c0", "00"})), bare},
      {request(a({s("t"), s("k"), m({"00", "c0"}), "80", s("c"), "d2ffffffff"})), err("invalid value: integer `-1`, expected u32")},
      {request(a({s("t"), s("k"), m({"00", "c0"}), "80", s("c"), "cf00000000ffffffff"})), full},
      {request(m({s("tenant"), s("t"), s("limit"), "cf0000000100000000"})),
       err("invalid value: integer `4294967296`, expected u32")},
      {request(m({s("tenant"), s("t"), s("limit"), "cb0000000000000000"})),
       err("invalid type: floating point `0.0`, expected u32")},
      {request(m({s("tenant"), s("t")})), err("missing field `limit`")},
      {request(m({s("kind"), s("k")})), err("missing field `tenant`")},
      {request("90"), err("invalid length 0, expected struct ListControlLeasesRequest with 6 elements")},
      {request(a({s("t")})), err("invalid length 5, expected struct ListControlLeasesRequest with 6 elements")},
      {request(a({s("t"), "c0", "c0", "c0", "c0"})), err("invalid length 5, expected struct ListControlLeasesRequest with 6 elements")},
      {request(a({s("t"), "c0", "c0", "c0", "c0", "00", "c0"})), err("invalid length 7, expected 6 elements in sequence")},
      {request(a({s("t"), "01", "c0", "c0", "c0", "00", "c0"})), err("invalid type: integer `1`, expected a string")},
      {request(m({s("kind"), "c0", s("kind"), "c0"})), err("duplicate field `kind`")},
      {request(m({s("status"), s("Active")})),
       err("unknown variant `Active`, expected one of `active`, `consumed`, `revoked`, `expired`")},
      {request(m({s("grant_match"), s("g")})), err("invalid type: string \"g\", expected a map")},
      {request(m({"06", "c0"})), err("invalid value: integer `6`, expected field index 0 <= i < 6")},
      {request(m({s("page"), "c0"})),
       err("unknown field `page`, expected one of `tenant`, `kind`, `status`, `grant_match`, `cursor`, `limit`")},
      {request(s("t")), err("invalid type: string \"t\", expected struct ListControlLeasesRequest")},
      {a({a({s("t")})}), err("invalid type: sequence, expected struct variant Method::ListControlLeases")},
  });
}

// ---- the whole method body of the worked examples

TEST(GovernanceMethod, CanonicalBodies) {
  // body builds a whole method call as a two-entry map (0x82 header) that holds the method name
  // and then its params.
  const auto body = [](const std::string& name, const std::string& params) {
    return "82" + s("method") + s(name) + s("params") + params;
  };
  // The two GovernedChange bodies are pinned to exact canonical bytes. The GetControlLease body
  // shows params given out of order coming back in declared order, tenant then lease_id, inside an
  // unchanged envelope.
  check(ov::protocol::t_method, {
      {body("GovernedChange", m({s("op"), m({s("op"), s("list")})})),
       "82a66d6574686f64ae476f7665726e65644368616e6765a6706172616d7381a26f7081a26f70a46c697374"},
      {body("GovernedChange", m({s("op"), kRevoke})),
       "82a66d6574686f64ae476f7665726e65644368616e6765a6706172616d7381a26f7082a26f70a67265766f6b65a96368616e67655f6964a26331"},
      {body("GetControlLease", m({s("lease_id"), s("l"), s("tenant"), s("t")})),
       body("GetControlLease", m({s("tenant"), s("t"), s("lease_id"), s("l")}))},
  });
}

}  // namespace
