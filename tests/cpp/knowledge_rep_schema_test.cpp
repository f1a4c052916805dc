// Ontology inspection, term matching and the graph schema operations read as
// request operations and written back canonically: the worked bodies byte for
// byte, defaults, the schema operation's tag and sequence forms, connectors,
// record contracts, term kinds and the 32-bit limit.
#include <gtest/gtest.h>

#include <string>

#include "protocol/knowledge_rep/knowledge_rep.hpp"
#include "protocol/method.hpp"
#include "roundtrip.hpp"

namespace {

namespace kr = ov::protocol::knowledge_rep;
using ov::test::a;
using ov::test::b;
using ov::test::Case;
using ov::test::check;
using ov::test::Entries;
using ov::test::err;
using ov::test::m;
using ov::test::method_body;
using ov::test::s;

// Every case in this file is read against this method type except the last table in TermKind,
// which reads the term kind type on its own.
const ov::codec::Type& kMethod = ov::protocol::t_method;
// MessagePack nil. The refusals it triggers are reported as a "unit value", and optional fields
// left out are written back with this byte.
const std::string kNil = "c0";

// ---- OntologyInspect and MatchOntologyTerms

std::string inspect(const std::string& params) { return method_body("OntologyInspect", params); }
// Builds a MatchOntologyTerms body from already encoded params, the same way inspect does for
// OntologyInspect.
std::string match(const std::string& params) { return method_body("MatchOntologyTerms", params); }

// Both list fields are optional and default to empty arrays. The documents list keeps its given
// order and its repeats, and text sent as bytes is written back as text.
TEST(OntologyInspect, ListsDefaultToEmptyAndKeepTheirOrder) {
  // 82, A9 "documents", 90, AA "source_ids", 90
  const std::string empty = "82a9646f63756d656e747390aa736f757263655f69647390";
  // The canonical form that several inputs reduce to: documents before source_ids, names as text,
  // and the repeated "d2" still present.
  const std::string two = m({s("documents"), a({s("d2"), s("d1"), s("d2")}), s("source_ids"), a({s("")})});
  // Sixteen one-letter texts, 'a' through 'p'. That is one more than a MessagePack fixarray can
  // hold, so the input needs the dc0010 header and the written form keeps it.
  std::string sixteen;
  for (int k = 0; k < 16; ++k) sixteen += s(std::string(1, static_cast<char>('a' + k)));
  // Each pair is an input body and either its canonical rewrite or the error it must give. Integer
  // keys 0 and 1 stand for documents and source_ids. The keys cc01 (8-bit 1) and cf followed by
  // eight zero bytes (64-bit 0) are accepted, while cd0001 (16-bit 1) is refused as a field
  // identifier. A duplicate counts whether it is given by name or by position.
  check(kMethod, {
      {inspect("80"), inspect(empty)},
      {inspect(m({s("source_ids"), "90"})), inspect(empty)},
      {inspect(m({s("source_ids"), a({s("")}), s("documents"), a({s("d2"), s("d1"), b("d2")})})), inspect(two)},
      {inspect(m({"01", a({s("")}), "00", a({s("d2"), s("d1"), s("d2")})})), inspect(two)},
      {inspect(m({"cc01", "90", "cf0000000000000000", "90"})), inspect(empty)},
      {inspect(m({"02", "90"})), err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {inspect(m({"cd0001", "90"})), err("invalid type: integer `1`, expected field identifier")},
      {inspect(m({s("document"), "90"})), err("unknown field `document`, expected `documents` or `source_ids`")},
      {inspect(m({s("documents"), "90", b("documents"), "90"})), err("duplicate field `documents`")},
      // A repeat is refused before its value is read, and a position repeats a name.
      {inspect(m({s("documents"), "90", "00", "05"})), err("duplicate field `documents`")},
      // Sixteen texts take the 16-bit array header.
      {inspect(m({s("documents"), "dc0010" + sixteen})),
       inspect(m({s("documents"), "dc0010" + sixteen, s("source_ids"), "90"}))},
      {inspect(m({s("documents"), s("d")})), err("invalid type: string \"d\", expected a sequence")},
      {inspect(m({s("documents"), kNil})), err("invalid type: unit value, expected a sequence")},
      {inspect(m({s("source_ids"), a({"01"})})), err("invalid type: integer `1`, expected a string")},
      {inspect(m({s("source_ids"), a({"c401ff"})})), err("invalid value: byte array, expected a string")},
      {inspect("90"), err("invalid type: sequence, expected struct variant Method::OntologyInspect")},
      {inspect(kNil), err("invalid type: unit value, expected struct variant Method::OntologyInspect")},
  });
}

// The query field has no default, so an empty map is refused. Empty text is still a valid query.
// Key 0 or the name sent as bytes both resolve to query, and a bytes value is written back as
// text.
TEST(MatchOntologyTerms, QueryIsRequiredText) {
  // 81, A5 "query", A0
  const std::string empty_query = "81a57175657279a0";
  // The field index bound here is 1 because the params record has only one field. A nil query is
  // refused instead of being treated as absent.
  check(kMethod, {
      {match(m({s("query"), s("")})), match(empty_query)},
      {match(m({"00", b("person")})), match(m({s("query"), s("person")}))},
      {match("80"), err("missing field `query`")},
      {match(m({s("query"), kNil})), err("invalid type: unit value, expected a string")},
      {match(m({s("query"), s("a"), s("query"), s("b")})), err("duplicate field `query`")},
      {match(m({s("q"), s("a")})), err("unknown field `q`, expected `query`")},
      {match(m({"01", s("a")})), err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {match(a({s("a")})), err("invalid type: sequence, expected struct variant Method::MatchOntologyTerms")},
  });
}

// ---- GraphSchema

std::string schema(const std::string& op) { return method_body("GraphSchema", "81" + s("op") + op); }

// The canonical detach body: the tag first, then source_id, then the optional digest written as
// nil even when it was left out.
const std::string kDetachS1 = m({s("op"), s("detach"), s("source_id"), s("s1"), s("if_composed_digest"), kNil});
// The expected-variants list in declared order. Variant positions count from zero along this list,
// so detach is 2 and validate_repair is 4, as the positional cases below rely on.
const std::string kOps = "one of `attach`, `attach_pack`, `detach`, `attach_approved`, `validate_repair`";

// Pins the bytes of the canonical detach body by hand, so an error shared by the helpers and the
// codec cannot hide itself.
TEST(GraphSchema, DetachWorkedExample) {
  // "params", 81, A2 "op", 83, A2 "op", A6 "detach", A9 "source_id", A2 73 31, B2 "if_composed_digest", C0
  const std::string params = "81a26f7083a26f70a6646574616368a9736f757263655f6964a27331b2" +
                             ov::test::compact_hex("if_composed_digest") + "c0";
  // The hand-written hex and the helper-built kDetachS1 must yield the same method body before any
  // roundtrip is checked.
  EXPECT_EQ(method_body("GraphSchema", params), schema(kDetachS1));
  // In the sequence form the first element is the tag and the rest follow the variant's fields in
  // declared order. A trailing optional field may be left out. The tag may be given as text, as
  // bytes or as the position 2 (plain or as cc02).
  check(kMethod, {
      {schema(m({s("op"), s("detach"), s("source_id"), s("s1")})), method_body("GraphSchema", params)},
      // The tag may stand anywhere among the entries, as text, bytes or the variant's position.
      {schema(m({s("source_id"), s("s1"), s("op"), s("detach")})), schema(kDetachS1)},
      {schema(m({s("source_id"), s("s1"), b("op"), "02"})), schema(kDetachS1)},
      {schema(m({s("op"), "cc02", s("if_composed_digest"), kNil, s("source_id"), b("s1")})), schema(kDetachS1)},
      // Beside the tag an integer key is the variant's own field index.
      {schema(m({s("op"), s("detach"), "00", s("s1")})), schema(kDetachS1)},
      {schema(a({s("detach"), s("s1")})), schema(kDetachS1)},
      {schema(a({"02", s("s1"), kNil})), schema(kDetachS1)},
      {schema(a({b("detach"), b("s1")})), schema(kDetachS1)},
  });
}

// Refusals that come from resolving the op tag, before any field of the variant is looked at.
TEST(GraphSchema, TagRefusals) {
  // An empty array gives missing field `op`, the same as an empty map. The case with `graph` is
  // refused as an unknown variant, not an unknown field, because the tag is resolved first. Tag
  // names are matched case-sensitively. A cd0002 key is refused as a variant identifier even
  // though cc02 is accepted.
  check(kMethod, {
      {schema(m({s("op"), "05", s("source_id"), s("s1")})),
       err("invalid value: integer `5`, expected variant index 0 <= i < 5")},
      {schema(m({s("source_id"), s("s1")})), err("missing field `op`")},
      {schema("80"), err("missing field `op`")},
      {schema("90"), err("missing field `op`")},
      {schema(m({s("op"), s("detach"), s("op"), s("attach"), s("source_id"), s("s1")})), err("duplicate field `op`")},
      // Every entry is scanned for the tag, and the tag resolved, before a field is read.
      {schema(m({s("op"), s("detach"), s("source_id"), "01", s("op"), s("attach")})), err("duplicate field `op`")},
      {schema(m({s("graph"), "01", s("op"), s("remove")})), err("unknown variant `remove`, expected " + kOps)},
      {schema(m({s("source_id"), "01"})), err("missing field `op`")},
      {schema(m({s("op"), "cd0002", s("source_id"), s("s1")})),
       err("invalid type: integer `2`, expected variant identifier")},
      {schema(a({kNil, s("s1")})), err("invalid type: unit value, expected variant identifier")},
      {schema(a({"05", s("s1")})), err("invalid value: integer `5`, expected variant index 0 <= i < 5")},
      {schema(m({s("op"), s("Detach"), s("source_id"), s("s1")})), err("unknown variant `Detach`, expected " + kOps)},
      {schema(m({s("op"), kNil, s("source_id"), s("s1")})), err("invalid type: unit value, expected variant identifier")},
      {schema(s("detach")), err("invalid type: string \"detach\", expected internally tagged enum GraphSchemaOp")},
      {schema(kNil), err("invalid type: unit value, expected internally tagged enum GraphSchemaOp")},
  });
}

// The outer params is a one-field record holding op. Its key may be the name, the name as bytes or
// position 0, and it is only accepted in map form.
TEST(GraphSchema, ParamsRecord) {
  // A variant field placed directly in params is refused there, because only `op` is known at that
  // level.
  check(kMethod, {
      {method_body("GraphSchema", m({"00", kDetachS1})), schema(kDetachS1)},
      {method_body("GraphSchema", m({b("op"), kDetachS1})), schema(kDetachS1)},
      {method_body("GraphSchema", "80"), err("missing field `op`")},
      {method_body("GraphSchema", m({s("op"), kDetachS1, s("op"), kDetachS1})), err("duplicate field `op`")},
      {method_body("GraphSchema", m({"01", kDetachS1})), err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {method_body("GraphSchema", m({s("source_id"), s("s1")})), err("unknown field `source_id`, expected `op`")},
      {method_body("GraphSchema", a({kDetachS1})), err("invalid type: sequence, expected struct variant Method::GraphSchema")},
  });
}

// A field contract with required set to true (c3) whose allowed types are string and null.
const std::string kContractB = m({s("required"), "c3", s("types"), a({s("string"), s("null")})});
// A field contract with required set to false (c2) and an empty types array.
const std::string kContractA = m({s("required"), "c2", s("types"), "90"});
// Field names in ascending byte order, as written.
const std::string kContract = m({s("fields"), m({s("a"), kContractA, s("b"), kContractB})});

// Used as the expected output of roundtrips, so the order of these entries is the order the
// canonical form writes them: the tag first, then the variant's fields, with the three optional
// texts as nil.
const Entries kAttach{{
    {"op", s("attach")},
    {"source_id", s("s1")},
    {"shapes_ttl", kNil},
    {"ontology_ttl", kNil},
    {"if_composed_digest", kNil},
}};
// Every attach_approved field is present, and the digest is real text so the case where it is kept
// can be told apart from the nil default.
const Entries kAttachApproved{{
    {"op", s("attach_approved")},
    {"source_id", s("s1")},
    {"contract", kContract},
    {"approval_lease_id", s("l1")},
    {"if_composed_digest", s("d")},
}};
// Same as attach_approved but with no approval lease, giving three fields beside the tag.
const Entries kValidateRepair{{
    {"op", s("validate_repair")},
    {"source_id", s("s1")},
    {"contract", kContract},
    {"if_composed_digest", kNil},
}};
// attach_pack takes a connector instead of a source_id, and its only other field is the optional
// digest.
const Entries kAttachPack{{
    {"op", s("attach_pack")},
    {"connector", s("pack/1")},
    {"if_composed_digest", kNil},
}};

// Each variant in map and sequence form. Missing optional fields come back as nil, and the
// digest's content is not checked.
TEST(GraphSchema, Variants) {
  // Empty ontology text stays empty text and is not folded into nil, unlike an absent field.
  const std::string ttl = kAttach.with("shapes_ttl", s("@prefix x: <u> .")).with("ontology_ttl", s("")).map();
  // The last case uses position 04 and writes the contract, and each field contract, in sequence
  // form. Its field names arrive in descending order and are written back sorted.
  check(kMethod, {
      // Optional texts sent as nil or left out are written back as nil.
      {schema(m({s("op"), s("attach"), s("source_id"), s("s1"), s("shapes_ttl"), kNil})), schema(kAttach.map())},
      {schema(a({s("attach"), s("s1")})), schema(kAttach.map())},
      {schema(kAttach.reversed().map()), schema(kAttach.map())},
      {schema(a({s("attach"), s("s1"), s("@prefix x: <u> ."), s("")})), schema(ttl)},
      {schema(kAttach.with("if_composed_digest", s("not a digest")).map()),
       schema(kAttach.with("if_composed_digest", s("not a digest")).map())},
      {schema(kAttachPack.map()), schema(kAttachPack.map())},
      {schema(a({s("attach_pack"), s("pack/1")})), schema(kAttachPack.map())},
      {schema(kAttachApproved.map()), schema(kAttachApproved.map())},
      {schema(a({s("attach_approved"), s("s1"), kContract, s("l1"), s("d")})), schema(kAttachApproved.map())},
      {schema(a({s("attach_approved"), s("s1"), kContract, s("l1")})),
       schema(kAttachApproved.with("if_composed_digest", kNil).map())},
      {schema(kValidateRepair.without("if_composed_digest").map()), schema(kValidateRepair.map())},
      {schema(a({"04", s("s1"), a({m({s("b"), a({"c3", a({s("string"), s("null")})}), s("a"), a({"c2", "90"})})})})),
       schema(kValidateRepair.map())},
  });
  // Map headers: the fields plus the tag.
  EXPECT_EQ(kAttach.map().substr(0, 2), "85");
  // 83 is a fixmap of three entries: the tag, connector and the digest.
  EXPECT_EQ(kAttachPack.map().substr(0, 2), "83");
  // 84 is a fixmap of four entries: the tag, source_id, contract and the digest.
  EXPECT_EQ(kValidateRepair.map().substr(0, 2), "84");
}

// The length counts the elements after the tag. A sequence may stop once every required field is
// given, but the error always names the full field count. Too many elements gives the plain
// "expected N elements in sequence" message.
TEST(GraphSchema, SequenceLengths) {
  // attach accepts just a source_id, but attach_approved with source_id and contract is still one
  // short. The approval lease is required and only the digest may be dropped.
  check(kMethod, {
      {schema(a({s("attach")})), err("invalid length 0, expected struct variant GraphSchemaOp::Attach with 4 elements")},
      {schema(a({s("detach")})), err("invalid length 0, expected struct variant GraphSchemaOp::Detach with 2 elements")},
      {schema(a({s("attach_pack")})),
       err("invalid length 0, expected struct variant GraphSchemaOp::AttachPack with 2 elements")},
      {schema(a({s("attach_approved"), s("s1"), kContract})),
       err("invalid length 2, expected struct variant GraphSchemaOp::AttachApproved with 4 elements")},
      {schema(a({s("attach_approved"), s("s1")})),
       err("invalid length 1, expected struct variant GraphSchemaOp::AttachApproved with 4 elements")},
      {schema(a({s("validate_repair"), s("s1")})),
       err("invalid length 1, expected struct variant GraphSchemaOp::ValidateRepair with 3 elements")},
      {schema(a({s("detach"), s("s1"), kNil, kNil})), err("invalid length 3, expected 2 elements in sequence")},
      {schema(a({s("attach"), s("s1"), kNil, kNil, kNil, kNil})), err("invalid length 5, expected 4 elements in sequence")},
  });
}

// Field errors inside a resolved variant. The field index bound and the names offered change with
// the variant: 2 for detach, 4 for attach, 3 for validate_repair.
TEST(GraphSchema, VariantFieldRefusals) {
  // Position 0 repeats source_id the same way its name does. A required text given as nil is
  // refused, and the digest must be text or nil.
  check(kMethod, {
      {schema(m({s("op"), s("detach"), s("source_id"), s("s1"), s("graph"), s("g")})),
       err("unknown field `graph`, expected `source_id` or `if_composed_digest`")},
      {schema(m({s("op"), s("attach"), s("source_id"), s("s1"), s("shape_ttl"), kNil})),
       err("unknown field `shape_ttl`, expected one of `source_id`, `shapes_ttl`, `ontology_ttl`, `if_composed_digest`")},
      {schema(m({s("op"), s("detach"), "02", s("x")})), err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {schema(m({s("op"), s("attach"), "04", s("x")})), err("invalid value: integer `4`, expected field index 0 <= i < 4")},
      {schema(m({s("op"), s("validate_repair"), "03", s("x")})),
       err("invalid value: integer `3`, expected field index 0 <= i < 3")},
      {schema(m({s("op"), s("detach"), s("source_id"), s("a"), s("source_id"), s("b")})),
       err("duplicate field `source_id`")},
      {schema(m({s("op"), s("detach"), s("source_id"), s("a"), "00", "01"})), err("duplicate field `source_id`")},
      {schema(m({s("op"), s("detach"), "cd0000", s("a")})), err("invalid type: integer `0`, expected field identifier")},
      {schema(m({s("op"), s("detach")})), err("missing field `source_id`")},
      {schema(m({s("op"), s("attach_pack")})), err("missing field `connector`")},
      {schema(m({s("op"), s("attach_approved"), s("approval_lease_id"), s("l"), s("source_id"), s("s")})),
       err("missing field `contract`")},
      {schema(m({s("op"), s("attach_approved"), s("source_id"), s("s"), s("contract"), kContract})),
       err("missing field `approval_lease_id`")},
      {schema(m({s("op"), s("detach"), s("source_id"), kNil})), err("invalid type: unit value, expected a string")},
      {schema(m({s("op"), s("detach"), s("source_id"), s("s"), s("if_composed_digest"), "01"})),
       err("invalid type: integer `1`, expected a string")},
  });
}

// The connector must be 1 to 1024 bytes drawn only from ASCII letters, digits and the marks
// #-./:@_. It must arrive as text.
TEST(GraphSchema, ConnectorIsACanonicalIdentifier) {
  // Builds an attach_pack body whose connector field holds the given, already encoded value.
  auto pack = [](const std::string& connector) { return schema(kAttachPack.with("connector", connector).map()); };
  // Covers both ends of each letter and digit range, plus every accepted punctuation mark, so
  // every class in the alphabet is exercised.
  const std::string alphabet = "AZaz09#-./:@_";
  // Exactly the 1024-byte limit, which must be accepted. One more byte is refused further down.
  const std::string longest(1024, 'c');
  // A space, a plus sign and a two-byte UTF-8 letter each break the alphabet. 1025 spaces report
  // the length error, which shows that length is checked before the alphabet.
  check(kMethod, {
      {pack(s(alphabet)), pack(s(alphabet))},
      {pack(s(longest)), pack(s(longest))},
      {pack(s("pack 1")), err("resource id must use the canonical ASCII identifier alphabet")},
      {pack(s("pack\xc3\xa9")), err("resource id must use the canonical ASCII identifier alphabet")},
      {pack(s("a+b")), err("resource id must use the canonical ASCII identifier alphabet")},
      {pack(s("")), err("resource id must contain 1..=1024 bytes")},
      {pack(s(longest + "c")), err("resource id must contain 1..=1024 bytes")},
      // The length is checked before the alphabet.
      {pack(s(std::string(1025, ' '))), err("resource id must contain 1..=1024 bytes")},
      {pack(b("pack")), err("invalid type: byte array, expected a canonical resource id containing at most 1024 bytes")},
      {pack(kNil), err("invalid type: unit value, expected a canonical resource id containing at most 1024 bytes")},
  });
}

// A record contract has one field, `fields`. It maps field names to field contracts and is written
// back with the names sorted.
TEST(GraphSchema, RecordContract) {
  // Builds an attach_approved body with the given, already encoded contract in place of kContract.
  auto approved = [](const std::string& contract) {
    return schema(kAttachApproved.with("contract", contract).map());
  };
  // The same two field contracts as kContract, given in descending name order so the writer must
  // sort them.
  const std::string descending = m({s("fields"), m({s("b"), kContractB, s("a"), kContractA})});
  // An empty field map is a valid contract and is written back unchanged.
  const std::string empty = m({s("fields"), "80"});
  // The contract and each field contract may also come in sequence form. A bytes name is written
  // as text. A type given as a single-key map with a nil value reads as that type. Repeated types
  // are kept, not merged.
  check(kMethod, {
      {approved(descending), approved(kContract)},
      {approved(a({m({s("b"), kContractB, s("a"), kContractA})})), approved(kContract)},
      {approved(empty), approved(empty)},
      // Ascending byte order: the empty name, capitals before small letters, multi-byte UTF-8 last.
      {approved(m({s("fields"), m({s("z"), kContractA, s("\xc3\xa9"), kContractA, s("B"), kContractA, s(""), kContractA,
                                   s("a"), kContractA})})),
       approved(m({s("fields"), m({s(""), kContractA, s("B"), kContractA, s("a"), kContractA, s("z"), kContractA,
                                   s("\xc3\xa9"), kContractA})}))},
      {approved(m({s("fields"), m({b("a"), a({"c3", a({m({s("string"), kNil}), s("string")})})})})),
       approved(m({s("fields"), m({s("a"), m({s("required"), "c3", s("types"), a({s("string"), s("string")})})})}))},
      {approved(m({s("fields"), m({s("a"), a({"c3"})})})),
       err("invalid length 1, expected struct FieldContract with 2 elements")},
      {approved(m({s("fields"), m({s("a"), m({"02", "c3"})})})),
       err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {approved(m({s("fields"), m({s("a"), m({s("required"), "01", s("types"), "90"})})})),
       err("invalid type: integer `1`, expected a boolean")},
      {approved(m({s("fields"), a({kContractA})})), err("invalid type: sequence, expected a map")},
      {approved(m({s("fields"), m({s("a"), m({s("required"), "c3", s("types"), a({s("float")})})})})),
       err("unknown variant `float`, expected one of `null`, `boolean`, `integer`, `number`, `string`, `array`, "
           "`object`")},
      {approved(m({s("fields"), m({s("a"), m({s("required"), "c3"})})})), err("missing field `types`")},
      {approved("80"), err("missing field `fields`")},
      {approved(m({s("fields"), "80", s("strict"), "c3"})), err("unknown field `strict`, expected `fields`")},
      {approved(m({"01", "80"})), err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {approved("90"), err("invalid length 0, expected struct RecordContract with 1 element")},
      {approved(kNil), err("invalid type: unit value, expected struct RecordContract")},
  });
}

// ---- GraphSchemaClasses

std::string classes(const std::string& params) { return method_body("GraphSchemaClasses", params); }
// Writes the three listing fields in canonical order: kind, cursor, limit.
std::string listing(const std::string& kind, const std::string& cursor, const std::string& limit) {
  return classes(m({s("kind"), kind, s("cursor"), cursor, s("limit"), limit}));
}

// Only limit is required; kind and cursor default to nil. Hex 32 is 50, and the limit must fit an
// unsigned 32-bit integer.
TEST(GraphSchemaClasses, WorkedExampleAndLimit) {
  // "params", 83, A4 "kind", C0, A6 "cursor", C0, A5 "limit", 32
  const std::string written = classes("83a46b696e64c0a6637572736f72c0a56c696d697432");
  // The limit of 50 may come as cc32 (uint8) or d032 (int8) and is written back in the shortest
  // form. The 64-bit encoding of 0xffffffff is narrowed to the ce form, 2^32 and -1 are refused,
  // and so are a float and text even when their value is 50. Position 2 stands for limit.
  check(kMethod, {
      {classes(m({s("limit"), "32"})), written},
      {classes(m({s("limit"), "cc32", s("cursor"), kNil, s("kind"), kNil})), written},
      {classes(m({"02", "d032"})), written},
      {listing(kNil, s("c"), "ceffffffff"), listing(kNil, s("c"), "ceffffffff")},
      {listing(kNil, kNil, "cf00000000ffffffff"), listing(kNil, kNil, "ceffffffff")},
      {listing(kNil, kNil, "cf0000000100000000"), err("invalid value: integer `4294967296`, expected u32")},
      {listing(kNil, kNil, "ff"), err("invalid value: integer `-1`, expected u32")},
      {listing(kNil, kNil, "cb4049000000000000"), err("invalid type: floating point `50.0`, expected u32")},
      {listing(kNil, kNil, s("50")), err("invalid type: string \"50\", expected u32")},
      {classes(m({s("kind"), s("class")})), err("missing field `limit`")},
      {classes("80"), err("missing field `limit`")},
      {classes(m({"03", "00"})), err("invalid value: integer `3`, expected field index 0 <= i < 3")},
      {classes(m({s("offset"), "00"})), err("unknown field `offset`, expected one of `kind`, `cursor`, `limit`")},
      {classes(m({s("limit"), "01", s("limit"), "01"})), err("duplicate field `limit`")},
      {classes(m({s("cursor"), "01", s("limit"), "01"})), err("invalid type: integer `1`, expected a string")},
      {classes(a({kNil, kNil, "01"})), err("invalid type: sequence, expected struct variant Method::GraphSchemaClasses")},
  });
}

// A term kind is either the variant name as text or a map with exactly one key whose value is nil
// or an empty map. The key may be the name, the name as bytes or a position from 0 to 4, and it is
// written back as the name text.
TEST(GraphSchemaClasses, TermKind) {
  // Variant order fixes positions: class 0, object_property 1, datatype_property 2,
  // annotation_property 3, property 4.
  const std::string five = "one of `class`, `object_property`, `datatype_property`, `annotation_property`, `property`";
  // A bare integer or bytes is refused as a kind, and only inside a map does an integer count as a
  // position. A key that is not valid UTF-8 is reported with the replacement character. The final
  // table reads the kind type directly and shows the same forms outside a listing.
  check(kMethod, {
      {listing(s("property"), kNil, "01"), listing(s("property"), kNil, "01")},
      {listing(m({s("class"), kNil}), kNil, "01"), listing(s("class"), kNil, "01")},
      {listing(m({b("datatype_property"), "80"}), kNil, "01"), listing(s("datatype_property"), kNil, "01")},
      {listing(m({"03", kNil}), kNil, "01"), listing(s("annotation_property"), kNil, "01")},
      {listing(m({"cf0000000000000001", kNil}), kNil, "01"), listing(s("object_property"), kNil, "01")},
      {listing("04", kNil, "01"), err("invalid type: integer `4`, expected string or map")},
      {listing(b("class"), kNil, "01"), err("invalid type: byte array, expected string or map")},
      {listing(m({s("class"), "01"}), kNil, "01"), err("invalid type: integer `1`, expected unit")},
      {listing(m({s("class"), a({kNil})}), kNil, "01"), err("invalid type: sequence, expected unit")},
      {listing(m({s("class"), m({s("a"), "01"})}), kNil, "01"), err("invalid type: map, expected unit")},
      {listing(m({"c404" "636c61ff", kNil}), kNil, "01"), err("unknown variant `cla\xef\xbf\xbd`, expected " + five)},
      {listing("80", kNil, "01"), err("invalid value: map, expected map with a single key")},
      {listing(m({s("class"), kNil, s("property"), kNil}), kNil, "01"),
       err("invalid value: map, expected map with a single key")},
      {listing(m({"05", kNil}), kNil, "01"), err("invalid value: integer `5`, expected variant index 0 <= i < 5")},
      {listing(m({"cd0001", kNil}), kNil, "01"), err("invalid type: integer `1`, expected variant identifier")},
      {listing(s("Class"), kNil, "01"), err("unknown variant `Class`, expected " + five)},
      {listing(m({s("classes"), kNil}), kNil, "01"), err("unknown variant `classes`, expected " + five)},
  });
  // The kind read on its own, as other records carry it.
  check(kr::t_ontology_term_kind, {
      {s("object_property"), s("object_property")},
      {m({"02", "80"}), s("datatype_property")},
      {kNil, err("invalid type: unit value, expected string or map")},
  });
}

}  // namespace
