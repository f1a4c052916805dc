// Semantic-index stage records read on their own and written back canonically:
// stage names, outcomes and binding states (bare names, or one-entry maps naming
// the variant), stage scopes and predecessor proofs (tagged inside their own map
// by "scope" and "proof"), stage intents, receipts and transitions (strict
// records written with every field), and the outbox leases and records that the
// stage operations carry.
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "msgpack/digest.hpp"
#include "protocol/mutation/mutation.hpp"
#include "protocol/outbox/outbox.hpp"
#include "protocol/semantic/stages.hpp"
#include "roundtrip.hpp"

namespace {

using ov::test::a;
using ov::test::b;
using ov::test::Case;
using ov::test::check;
using ov::test::compact_hex;
using ov::test::Entries;
using ov::test::err;
using ov::test::m;
using ov::test::s;
namespace se = ov::protocol::semantic;

// MessagePack nil. It is the unit value carried by a one-entry variant map, and the written form
// of an absent optional intent or checkpoint update.
const std::string kNil = "c0";

// A semantic digest of 64 copies of one hexadecimal digit, as its str.
std::string digest(char c) { return s("sha256:" + std::string(64, c)); }

// The tail of every unknown-stage error. The names are listed in variant-index order, so index 2
// is S3, as the map keyed by integer 2 below shows, and index 6 is out of range.
const std::string kStageNames = "one of `S1`, `S2`, `S3`, `S4`, `S5`, `S6`";
// Outcome names in index order. The map keyed by 0 reads as completed and the one keyed by 4 as
// rejected_dead_letter, so there are five variants and index 5 is refused.
const std::string kOutcomeNames =
    "one of `completed`, `idempotent_noop`, `deferred_backpressured`, `parked_awaiting_predecessor`, "
    "`rejected_dead_letter`";
// Binding-state names in index order. Index 5 reads as dropping and 6 is out of range, which makes
// six states.
const std::string kStateNames = "one of `pending`, `building`, `live`, `disabled`, `failed`, `dropping`";
// Predecessor proof tags in index order. The tag given as integer 1 reads as entity_receipt, 3 as
// generation_coverage and 4 as activation.
const std::string kPredecessorNames =
    "one of `none`, `entity_receipt`, `generation_checkpoint`, `generation_coverage`, `activation`";
// The nine intent fields in field-index order. The index-keyed map in the intent test lines up
// with this list (8 is intent_digest, 0 is binding_id). Missing fields are reported in this order
// too: an empty map names binding_id first.
const std::string kIntentNames =
    "one of `binding_id`, `binding_digest`, `generation`, `scope`, `source_revision`, `stage`, `predecessor`, "
    "`input_digest`, `intent_digest`";
// Receipt fields in index order, five in all. An empty receipt map reports intent_digest as
// missing, and index 5 is refused.
const std::string kReceiptNames = "one of `intent_digest`, `output_digest`, `cursor`, `completed_at`, `outcome`";

// The prefix is checked before the digits. A digest with no prefix fails with this message, and so
// does an empty digest.
const std::string kPrefixError = "semantic digest must start with 'sha256:'";
// Raised once the prefix is present: for 63 or 65 digits, for a bare prefix, and for upper-case
// digits, so only lower-case hexadecimal passes.
const std::string kDigitsError = "semantic digest must contain exactly 64 hexadecimal digits";

// ---- stage names

TEST(SemanticStages, StageNames) {
  // Each pair gives an input and then either the form it is written back as or the error it must
  // raise. A stage reads from a bare name or from a one-entry map. The map's key may be the name,
  // the name as bytes, or the index as a fixint or as an 8- or 64-bit integer. Its value may be
  // nil or an empty map. Every accepted form is written back as the bare name. The 16-bit index
  // and -1 are refused as identifiers, as are bare bytes, integers, nil and sequences at the top
  // level. Names are case-sensitive.
  check(se::t_semantic_stage, {
      {s("S1"), s("S1")},
      {s("S6"), s("S6")},
      // S4 as a bare value: a fixstr of two characters.
      {s("S4"), "a25334"},
      {m({s("S3"), kNil}), s("S3")},
      {m({s("S3"), "80"}), s("S3")},
      {m({"02", kNil}), s("S3")},
      {m({"cc02", kNil}), s("S3")},
      {m({"cf0000000000000002", kNil}), s("S3")},
      {m({b("S1"), kNil}), s("S1")},
      {s("s1"), err("unknown variant `s1`, expected " + kStageNames)},
      {s("S0"), err("unknown variant `S0`, expected " + kStageNames)},
      {s("S7"), err("unknown variant `S7`, expected " + kStageNames)},
      {s(""), err("unknown variant ``, expected " + kStageNames)},
      {m({s("S3"), "01"}), err("invalid type: integer `1`, expected unit")},
      {m({s("S3"), a({})}), err("invalid type: sequence, expected unit")},
      {m({}), err("invalid value: map, expected map with a single key")},
      {m({s("S1"), kNil, s("S2"), kNil}), err("invalid value: map, expected map with a single key")},
      {m({"06", kNil}), err("invalid value: integer `6`, expected variant index 0 <= i < 6")},
      {m({"cd0002", kNil}), err("invalid type: integer `2`, expected variant identifier")},
      {m({"ff", kNil}), err("invalid type: integer `-1`, expected variant identifier")},
      {b("S1"), err("invalid type: byte array, expected string or map")},
      {"00", err("invalid type: integer `0`, expected string or map")},
      {"05", err("invalid type: integer `5`, expected string or map")},
      {kNil, err("invalid type: unit value, expected string or map")},
      {a({s("S1")}), err("invalid type: sequence, expected string or map")},
      // The name is resolved before its value is looked at.
      {m({s("S9"), "05"}), err("unknown variant `S9`, expected " + kStageNames)},
      {m({"c401ff", kNil}), err("unknown variant `\xef\xbf\xbd`, expected " + kStageNames)},
  });
}

// Outcomes and binding states follow the same rules as stages. They read from a bare name, or from
// a one-entry map keyed by name, bytes or index. They are always written back as the bare name.
TEST(SemanticStages, OutcomesAndBindingStates) {
  // The map's value must be unit. Nil and an empty map pass, while a string value is refused with
  // "expected unit". Index 5 is one past the last of the five outcomes.
  check(se::t_semantic_stage_outcome, {
      {s("completed"), s("completed")},
      {m({s("rejected_dead_letter"), kNil}), s("rejected_dead_letter")},
      // 0xbb: a fixstr of the 27 letters.
      {s("parked_awaiting_predecessor"), "bb" + compact_hex("parked_awaiting_predecessor")},
      {m({"00", kNil}), s("completed")},
      {m({"04", kNil}), s("rejected_dead_letter")},
      {m({b("idempotent_noop"), "80"}), s("idempotent_noop")},
      {m({"05", kNil}), err("invalid value: integer `5`, expected variant index 0 <= i < 5")},
      {s("done"), err("unknown variant `done`, expected " + kOutcomeNames)},
      {s("parked"), err("unknown variant `parked`, expected " + kOutcomeNames)},
      {"00", err("invalid type: integer `0`, expected string or map")},
      {b("completed"), err("invalid type: byte array, expected string or map")},
      {m({s("completed"), s("x")}), err("invalid type: string \"x\", expected unit")},
  });
  // The expected form of live is spelled out as raw bytes: a four-byte fixstr header and its
  // letters. A map naming two states is refused even though each name is valid on its own.
  check(se::t_semantic_binding_state, {
      {s("live"), "a46c697665"},
      {s("pending"), s("pending")},
      {m({"05", kNil}), s("dropping")},
      {m({b("disabled"), kNil}), s("disabled")},
      {m({"06", kNil}), err("invalid value: integer `6`, expected variant index 0 <= i < 6")},
      {s("active"), err("unknown variant `active`, expected " + kStateNames)},
      {m({s("live"), kNil, s("failed"), kNil}), err("invalid value: map, expected map with a single key")},
      {"02", err("invalid type: integer `2`, expected string or map")},
  });
}

// ---- scopes

const std::string kGeneration = m({s("scope"), s("generation")});
// An entity scope as it is written: the scope tag entry first, then source_entity_id.
std::string entity(const std::string& id) { return m({s("scope"), s("entity"), s("source_entity_id"), s(id)}); }

// Scopes are internally tagged. The "scope" key inside the map names the variant, and that
// variant's own fields sit beside it in the same map.
TEST(SemanticStages, Scopes) {
  // A generation scope reads from a map tagged by name, by index 1 or by bytes, or from a
  // one-element sequence holding the tag. It keeps nothing else. An entity scope is index 0 and is
  // strict: its only field, source_entity_id, may be keyed by name or by index 0, and unknown,
  // duplicate or out-of-range keys are refused. Its value may be text or bytes, and an empty id
  // passes. In the sequence form the reported length leaves out the tag. Three elements give
  // "invalid length 2", two more than the one field allows.
  check(se::t_semantic_stage_scope, {
      {kGeneration, "81" + s("scope") + s("generation")},
      {a({s("generation")}), kGeneration},
      {m({s("scope"), "01"}), kGeneration},
      {m({s("scope"), b("generation")}), kGeneration},
      // The other entries of a generation scope are dropped unchecked.
      {m({s("scope"), s("generation"), s("source_entity_id"), s("x")}), kGeneration},
      {m({"07", a({"01"}), s("scope"), s("generation"), s("x"), kNil}), kGeneration},
      {a({s("generation"), s("x")}), err("invalid length 1, expected 0 elements in sequence")},
      {entity("e"), "82" + s("scope") + s("entity") + s("source_entity_id") + s("e")},
      {m({s("source_entity_id"), s("e"), s("scope"), s("entity")}), entity("e")},
      {a({s("entity"), s("e")}), entity("e")},
      {m({s("scope"), "00", "00", s("e")}), entity("e")},
      {m({s("scope"), s("entity"), s("source_entity_id"), b("e")}), entity("e")},
      {entity(""), entity("")},
      {m({s("scope"), s("entity")}), err("missing field `source_entity_id`")},
      {a({s("entity")}), err("invalid length 0, expected struct variant SemanticStageScope::Entity with 1 element")},
      {a({s("entity"), s("a"), s("b")}), err("invalid length 2, expected 1 element in sequence")},
      {m({s("scope"), s("entity"), s("source_entity_id"), s("e"), s("x"), "01"}),
       err("unknown field `x`, expected `source_entity_id`")},
      {m({s("scope"), s("entity"), "01", s("e")}),
       err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {m({s("scope"), s("entity"), s("source_entity_id"), s("e"), s("source_entity_id"), s("e")}),
       err("duplicate field `source_entity_id`")},
      {m({s("scope"), s("entity"), s("source_entity_id"), "01"}),
       err("invalid type: integer `1`, expected a string")},
      {m({s("scope"), s("entity"), s("source_entity_id"), "c401ff"}),
       err("invalid value: byte array, expected a string")},
      {m({}), err("missing field `scope`")},
      {a({}), err("missing field `scope`")},
      {m({s("scope"), s("generation"), s("scope"), s("generation")}), err("duplicate field `scope`")},
      {s("entity"), err("invalid type: string \"entity\", expected internally tagged enum SemanticStageScope")},
      {kNil, err("invalid type: unit value, expected internally tagged enum SemanticStageScope")},
      {m({s("scope"), "02"}), err("invalid value: integer `2`, expected variant index 0 <= i < 2")},
      {m({s("scope"), s("Entity")}), err("unknown variant `Entity`, expected `entity` or `generation`")},
      {m({s("scope"), kNil}), err("invalid type: unit value, expected variant identifier")},
      // The tag is read when met, the other keys only after it: a bad tag wins over an earlier bad key.
      {m({s("x"), "01", s("scope"), s("bogus")}), err("unknown variant `bogus`, expected `entity` or `generation`")},
  });
}

// ---- predecessors

std::string proof(const std::string& tag, const std::string& k1 = {}, const std::string& v1 = {},
                  const std::string& k2 = {}, const std::string& v2 = {}) {
  // Tag only when no first key is given. An empty key therefore always means "no field", so a
  // field with an empty name cannot be built here.
  if (k1.empty()) return m({s("proof"), s(tag)});
  // One field after the tag, its value taken as given. This lets tests pass wrong types or bytes
  // as a field value.
  if (k2.empty()) return m({s("proof"), s(tag), s(k1), v1});
  // Two fields after the tag, in the order given. The written form of each fixture below is this
  // order, so the fixtures can stand as expected outputs.
  return m({s("proof"), s(tag), s(k1), v1, s(k2), v2});
}

// The none proof carries only its tag. Any other entries beside it are dropped when it is read.
const std::string kNone = proof("none");
// An entity-receipt proof naming stage S2 and a receipt digest, in written field order: stage,
// then receipt_digest.
const std::string kEntityReceipt = proof("entity_receipt", "stage", s("S2"), "receipt_digest", digest('a'));
// A generation-checkpoint proof naming stage S5 and a checkpoint digest, in written field order.
const std::string kStageCheckpoint = proof("generation_checkpoint", "stage", s("S5"), "checkpoint_digest", digest('b'));
// An activation proof carrying the lexical and then the ANN checkpoint digest, the order it is
// written in.
const std::string kActivation =
    proof("activation", "lexical_checkpoint_digest", digest('c'), "ann_checkpoint_digest", digest('d'));

// Predecessor proofs are tagged inside their own map by "proof", in the same way scopes are tagged
// by "scope".
TEST(SemanticStages, Predecessors) {
  // In the reordered entity-receipt case the stage is given as the one-entry map keyed by index 1,
  // which reads as S2. In the index-keyed case the tag is 1, field 1 is receipt_digest and field 0
  // is stage. Activation reads with its tag as index 4 and its fields in reverse order. Errors
  // from a nested stage or digest pass through unchanged. In sequence forms the expected element
  // count leaves out the tag: entity_receipt and generation_checkpoint hold two fields, and
  // activation refuses a third.
  check(se::t_semantic_stage_predecessor, {
      {kNone, "81" + s("proof") + s("none")},
      {m({s("proof"), s("none"), s("stage"), s("S1")}), kNone},
      {a({s("none")}), kNone},
      {a({s("none"), "01"}), err("invalid length 1, expected 0 elements in sequence")},
      {kEntityReceipt, "83" + s("proof") + s("entity_receipt") + s("stage") + s("S2") + s("receipt_digest") + digest('a')},
      {m({s("receipt_digest"), digest('a'), s("stage"), m({"01", kNil}), s("proof"), s("entity_receipt")}),
       kEntityReceipt},
      {a({s("entity_receipt"), s("S2"), digest('a')}), kEntityReceipt},
      {m({s("proof"), "01", "01", digest('a'), "00", s("S2")}), kEntityReceipt},
      {kStageCheckpoint, kStageCheckpoint},
      {a({s("generation_checkpoint"), s("S5"), digest('b')}), kStageCheckpoint},
      {kActivation, kActivation},
      {m({s("proof"), "04", s("ann_checkpoint_digest"), digest('d'), s("lexical_checkpoint_digest"), digest('c')}),
       kActivation},
      {a({s("activation"), digest('c'), digest('d')}), kActivation},
      // A digest given as bytes is written back as its text.
      {proof("activation", "lexical_checkpoint_digest", b("sha256:" + std::string(64, 'c')), "ann_checkpoint_digest",
             digest('d')),
       kActivation},
      {m({s("proof"), "05"}), err("invalid value: integer `5`, expected variant index 0 <= i < 5")},
      {m({s("x"), "01", s("proof"), s("bogus")}), err("unknown variant `bogus`, expected " + kPredecessorNames)},
      {m({s("proof"), s("none"), s("proof"), s("none")}), err("duplicate field `proof`")},
      {m({}), err("missing field `proof`")},
      {a({}), err("missing field `proof`")},
      {kNil, err("invalid type: unit value, expected internally tagged enum SemanticStagePredecessor")},
      {m({s("proof"), s("entity_receipt")}), err("missing field `stage`")},
      {m({s("proof"), s("entity_receipt"), s("stage"), s("S2")}), err("missing field `receipt_digest`")},
      {proof("entity_receipt", "stage", s("S2"), "checkpoint_digest", digest('a')),
       err("unknown field `checkpoint_digest`, expected `stage` or `receipt_digest`")},
      {m({s("proof"), s("entity_receipt"), s("stage"), s("S2"), s("stage"), s("S2")}), err("duplicate field `stage`")},
      {m({s("proof"), s("activation"), "02", digest('c')}),
       err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {proof("generation_checkpoint", "stage", s("S7"), "checkpoint_digest", digest('b')),
       err("unknown variant `S7`, expected " + kStageNames)},
      {proof("activation", "lexical_checkpoint_digest", digest('c'), "ann_checkpoint_digest", s(std::string(64, 'd'))),
       err(kPrefixError)},
      {proof("entity_receipt", "stage", s("S2"), "receipt_digest", s("sha256:" + std::string(63, 'a'))),
       err(kDigitsError)},
      {a({s("entity_receipt"), s("S2")}),
       err("invalid length 1, expected struct variant SemanticStagePredecessor::EntityReceipt with 2 elements")},
      {a({s("generation_checkpoint")}),
       err("invalid length 0, expected struct variant SemanticStagePredecessor::GenerationCheckpoint with 2 elements")},
      {a({s("activation"), digest('c'), digest('d'), digest('e')}),
       err("invalid length 3, expected 2 elements in sequence")},
  });
}

// A generation checkpoint, as the coverage proof and the checkpoint update hold it.
const Entries kCheckpoint{{
    {"binding_id", s("b1")},
    {"binding_digest", digest('1')},
    {"generation", "07"},
    {"source_revision", s("r1")},
    {"stage", s("S3")},
    {"aggregate", m({s("expected_entity_count"), "02", s("completed_entity_count"), "01", s("entity_set_digest"),
                     digest('5'), s("aggregate_receipt_digest"), digest('6'), s("aggregate_artifact_digest"),
                     digest('7')})},
    {"dependency", m({s("dependency"), s("none")})},
    {"artifact_digest", digest('8')},
    {"completed_at", s("t1")},
    {"checkpoint_digest", digest('9')},
}};

// A coverage proof carries a whole generation checkpoint under "checkpoint". The checkpoint is
// read by its own strict struct rules rather than as plain proof fields.
TEST(SemanticStages, CoveragePredecessor) {
  // The expected written form: the proof tag first, then the checkpoint map in its declared field
  // order.
  const std::string coverage = m({s("proof"), s("generation_coverage"), s("checkpoint"), kCheckpoint.map()});
  // The coverage tag also reads as index 3, with the checkpoint's entries reversed. In the
  // sequence form the checkpoint must itself be a sequence element. A nil checkpoint is refused as
  // a struct, and checkpoint errors surface unchanged, such as a bad stage or a missing dependency
  // field.
  check(se::t_semantic_stage_predecessor, {
      {coverage, "82" + s("proof") + s("generation_coverage") + s("checkpoint") + kCheckpoint.map()},
      {m({s("checkpoint"), kCheckpoint.reversed().map(), s("proof"), "03"}), coverage},
      // The sequence of the tag and the checkpoint in its own sequence form.
      {a({s("generation_coverage"), kCheckpoint.seq()}), coverage},
      {m({s("proof"), s("generation_coverage")}), err("missing field `checkpoint`")},
      {a({s("generation_coverage")}),
       err("invalid length 0, expected struct variant SemanticStagePredecessor::GenerationCoverage with 1 element")},
      {a({s("generation_coverage"), kCheckpoint.map(), kNil}), err("invalid length 2, expected 1 element in sequence")},
      {m({s("proof"), s("generation_coverage"), s("checkpoint"), kNil}),
       err("invalid type: unit value, expected struct SemanticGenerationCheckpoint")},
      // The checkpoint's own refusals pass through unchanged.
      {m({s("proof"), s("generation_coverage"), s("checkpoint"), kCheckpoint.with("stage", s("S0")).map()}),
       err("unknown variant `S0`, expected " + kStageNames)},
      {m({s("proof"), s("generation_coverage"), s("checkpoint"), kCheckpoint.without("dependency").map()}),
       err("missing field `dependency`")},
  });
}

// ---- intents

const Entries kIntent{{
    {"binding_id", s("b1")},
    {"binding_digest", digest('1')},
    {"generation", "07"},
    {"scope", entity("e1")},
    {"source_revision", s("r1")},
    {"stage", s("S4")},
    {"predecessor", kEntityReceipt},
    {"input_digest", digest('2')},
    {"intent_digest", digest('3')},
}};

// An intent reads from its map in field order, in reversed order, and as a nine-element sequence,
// and each is written back as the ordered map. Nested short forms are normalised: a scope or
// predecessor given as a sequence is written as its tagged map. The largest 64-bit generation
// survives the round trip, and empty binding ids and source revisions pass unchecked.
TEST(SemanticStages, IntentReadsInEveryForm) {
  // The fixture's map is in declared field order, so it doubles as the canonical written form.
  const std::string written = kIntent.map();
  // The stage field in its written form: a5 "stage", a2 "S4".
  ASSERT_NE(written.find("a573746167" "65a25334"), std::string::npos);
  // The field key "scope" is followed by a map that starts again with "scope".
  ASSERT_NE(written.find(s("scope") + "82" + s("scope")), std::string::npos);
  // In the index-keyed case the keys run from 8 down to 0 in mixed widths. Stage is index 5 as an
  // 8-bit integer, scope is index 3 as a 64-bit integer, and binding_id is key 0 given as bytes.
  // All of them resolve to the same written intent.
  check(se::t_semantic_stage_intent, {
      {written, written},
      {kIntent.reversed().map(), written},
      {kIntent.seq(), written},
      {m({"08", digest('3'), "07", digest('2'), "06", kEntityReceipt, "cc05", s("S4"), "04", s("r1"),
          "cf0000000000000003", entity("e1"), "02", "07", "01", digest('1'), b("binding_id"), s("b1")}),
       written},
      {kIntent.with("scope", a({s("generation")})).with("predecessor", a({s("none")})).map(),
       kIntent.with("scope", kGeneration).with("predecessor", kNone).map()},
      {kIntent.with("predecessor", kActivation).map(), kIntent.with("predecessor", kActivation).map()},
      {kIntent.with("generation", "cfffffffffffffffff").map(), kIntent.with("generation", "cfffffffffffffffff").map()},
      {kIntent.with("binding_id", s("")).with("source_revision", s("")).map(),
       kIntent.with("binding_id", s("")).with("source_revision", s("")).map()},
  });
}

// An intent is a strict record. Every field is required, unknown keys are refused, and each nested
// value brings its own refusals.
TEST(SemanticStages, IntentRefusals) {
  // Sixty-four upper-case digits after the prefix. They fail the digit check, which shows that the
  // accepted hexadecimal is lower case only.
  const std::string upper = s("sha256:" + std::string(64, 'A'));
  // Field keys follow the variant rules. Names are case-sensitive and an undecodable byte shows in
  // the message replaced, not as a type error. Index 9 is out of range and the 16-bit zero is
  // refused as an identifier. A sequence must hold exactly nine elements, and a duplicate key is
  // refused even when its second value is nil. The generation must be an unsigned 64-bit integer,
  // so -1 and the text "7" fail. A stage given as a bare integer is refused because only a map may
  // carry an index.
  check(se::t_semantic_stage_intent, {
      {s("x"), err("invalid type: string \"x\", expected struct SemanticStageIntent")},
      {kNil, err("invalid type: unit value, expected struct SemanticStageIntent")},
      {kIntent.without("predecessor").map(), err("missing field `predecessor`")},
      {kIntent.without("scope").map(), err("missing field `scope`")},
      {m({}), err("missing field `binding_id`")},
      {kIntent.with("predecessor", kNil).map(),
       err("invalid type: unit value, expected internally tagged enum SemanticStagePredecessor")},
      {kIntent.with("scope", kNil).map(),
       err("invalid type: unit value, expected internally tagged enum SemanticStageScope")},
      {a({s("b1"), digest('1'), "07", entity("e1"), s("r1"), s("S4"), kEntityReceipt, digest('2')}),
       err("invalid length 8, expected struct SemanticStageIntent with 9 elements")},
      {kIntent.with("extra", "00").seq(), err("invalid length 10, expected 9 elements in sequence")},
      {kIntent.with("tenant_id", s("t")).map(), err("unknown field `tenant_id`, expected " + kIntentNames)},
      {m({s("Stage"), s("S1")}), err("unknown field `Stage`, expected " + kIntentNames)},
      {m({"c401ff", s("S1")}), err("unknown field `\xef\xbf\xbd`, expected " + kIntentNames)},
      {m({"09", s("S1")}), err("invalid value: integer `9`, expected field index 0 <= i < 9")},
      {m({"cd0000", s("b1")}), err("invalid type: integer `0`, expected field identifier")},
      {m({s("binding_id"), s("b1"), s("binding_id"), kNil}), err("duplicate field `binding_id`")},
      {kIntent.with("intent_digest", upper).map(), err(kDigitsError)},
      {kIntent.with("intent_digest", s(std::string(64, '3'))).map(), err(kPrefixError)},
      {kIntent.with("binding_digest", s("")).map(), err(kPrefixError)},
      {kIntent.with("input_digest", s("sha256:" + std::string(65, '2'))).map(), err(kDigitsError)},
      {kIntent.with("input_digest", "01").map(), err("invalid type: integer `1`, expected a string")},
      {kIntent.with("generation", "ff").map(), err("invalid value: integer `-1`, expected u64")},
      {kIntent.with("generation", s("7")).map(), err("invalid type: string \"7\", expected u64")},
      {kIntent.with("stage", s("S7")).map(), err("unknown variant `S7`, expected " + kStageNames)},
      {kIntent.with("stage", "03").map(), err("invalid type: integer `3`, expected string or map")},
  });
  // An optional intent (a successor): nil is none and is written as nil.
  check(se::t_opt_semantic_stage_intent, {
      {kNil, kNil},
      {kIntent.map(), kIntent.map()},
  });
}

// ---- receipts

const Entries kReceipt{{
    {"intent_digest", digest('3')},
    {"output_digest", digest('4')},
    {"cursor", s("c1")},
    {"completed_at", s("2026-01-01T00:00:00Z")},
    {"outcome", s("completed")},
}};

// Receipts are strict five-field records. The texts cursor and completed_at are read without any
// check of their content.
TEST(SemanticStages, Receipts) {
  // The fixture map is in declared field order and so is also the canonical written form.
  const std::string written = kReceipt.map();
  // A receipt whose cursor and completion time are both empty strings. It must read and be written
  // back unchanged.
  const Entries empty_texts = kReceipt.with("cursor", s("")).with("completed_at", s(""));
  // The first expected value begins with the fixmap header for five entries, followed by the
  // fields in declared order. In the index-keyed case key 4 comes first, with the outcome as the
  // map keyed by 3, so it reads as parked_awaiting_predecessor. "not a time" passes as
  // completed_at. With both cursor and outcome missing, cursor is reported because it comes first.
  // An extra entry makes a sequence of six and is refused.
  check(se::t_semantic_stage_receipt, {
      {written, "85" + s("intent_digest") + digest('3') + s("output_digest") + digest('4') + s("cursor") + s("c1") +
                    s("completed_at") + s("2026-01-01T00:00:00Z") + s("outcome") + s("completed")},
      {kReceipt.reversed().map(), written},
      {kReceipt.seq(), written},
      {m({"04", m({"03", kNil}), "00", digest('3'), "01", digest('4'), "02", s("c1"), "03",
          s("2026-01-01T00:00:00Z")}),
       kReceipt.with("outcome", s("parked_awaiting_predecessor")).map()},
      {empty_texts.map(), empty_texts.map()},
      {kReceipt.with("completed_at", s("not a time")).map(), kReceipt.with("completed_at", s("not a time")).map()},
      {m({}), err("missing field `intent_digest`")},
      {kReceipt.without("cursor").without("outcome").map(), err("missing field `cursor`")},
      {kReceipt.with("intent_digest", s("")).map(), err(kPrefixError)},
      {kReceipt.with("output_digest", s("sha256:")).map(), err(kDigitsError)},
      {kReceipt.with("Outcome", s("completed")).map(), err("unknown field `Outcome`, expected " + kReceiptNames)},
      {kReceipt.with("generation", "01").map(), err("unknown field `generation`, expected " + kReceiptNames)},
      {m({"05", kNil}), err("invalid value: integer `5`, expected field index 0 <= i < 5")},
      {kReceipt.with("cursor", kNil).map(), err("invalid type: unit value, expected a string")},
      {kReceipt.with("completed_at", "c401ff").map(), err("invalid value: byte array, expected a string")},
      {kReceipt.with("outcome", s("parked")).map(), err("unknown variant `parked`, expected " + kOutcomeNames)},
      {a({digest('3'), digest('4'), s("c1"), s("t")}),
       err("invalid length 4, expected struct SemanticStageReceipt with 5 elements")},
      {kReceipt.with("x", "00").seq(), err("invalid length 6, expected 5 elements in sequence")},
      {"01", err("invalid type: integer `1`, expected struct SemanticStageReceipt")},
  });
}

// ---- transitions

const std::string kMember =
    m({s("source_entity_id"), s("e1"), s("source_revision"), s("r1"), s("receipt_digest"), digest('a'),
       s("artifact_digest"), digest('b')});
// A checkpoint update in declared field order. Here the expected previous checkpoint digest is nil
// and the expected previous count is zero, with one member and the shared checkpoint fixture as
// successor.
const Entries kUpdate{{
    {"expected_previous_checkpoint_digest", kNil},
    {"expected_previous_completed_count", "00"},
    {"member", kMember},
    {"successor", kCheckpoint.map()},
}};

// A transition with no checkpoint update. Its third field is nil, the form in which none is
// written.
const Entries kTransition{{
    {"intent", kIntent.map()},
    {"receipt", kReceipt.map()},
    {"generation_checkpoint", kNil},
}};

// The three transition fields in index order; index 3 is out of range.
const std::string kTransitionNames = "one of `intent`, `receipt`, `generation_checkpoint`";

// A transition groups an intent, its receipt and an optional checkpoint update. Each nested record
// keeps its own strict rules.
TEST(SemanticStages, Transitions) {
  // The written form of a transition whose checkpoint update is nil.
  const std::string without_update = kTransition.map();
  // The same transition carrying the update fixture in place of nil.
  const std::string with_update = kTransition.with("generation_checkpoint", kUpdate.map()).map();
  // A missing update and a nil one both read as none and are written as nil. The sequence form
  // needs the update as a sequence too when it is present. The index-keyed map runs from 2 down to
  // 0. Only the update field may be absent: a missing intent or receipt is an error, and a
  // three-element sequence is required. Nested errors come through unchanged: a missing update
  // member, a missing intent stage, or a bad receipt outcome.
  check(se::t_semantic_stage_transition, {
      {without_update, "83" + s("intent") + kIntent.map() + s("receipt") + kReceipt.map() +
                           s("generation_checkpoint") + "c0"},
      // An absent update and a nil one are both none, written as nil.
      {kTransition.without("generation_checkpoint").map(), without_update},
      {kTransition.reversed().map(), without_update},
      {kTransition.seq(), without_update},
      {with_update, with_update},
      {kTransition.with("generation_checkpoint", kUpdate.seq()).seq(), with_update},
      {m({"02", kUpdate.map(), "01", kReceipt.map(), "00", kIntent.map()}), with_update},
      // A receipt naming another intent digest than its intent carries is read as it stands.
      {kTransition.with("receipt", kReceipt.with("intent_digest", digest('f')).map()).map(),
       kTransition.with("receipt", kReceipt.with("intent_digest", digest('f')).map()).map()},
      {m({s("generation_checkpoint"), kNil, s("generation_checkpoint"), kUpdate.map()}),
       err("duplicate field `generation_checkpoint`")},
      {a({kIntent.map(), kReceipt.map()}), err("invalid length 2, expected struct SemanticStageTransition with 3 elements")},
      {a({kIntent.map(), kReceipt.map(), kNil, kNil}), err("invalid length 4, expected 3 elements in sequence")},
      {m({}), err("missing field `intent`")},
      {m({s("intent"), kIntent.map()}), err("missing field `receipt`")},
      {m({"03", kNil}), err("invalid value: integer `3`, expected field index 0 <= i < 3")},
      {kTransition.with("update", kNil).map(), err("unknown field `update`, expected " + kTransitionNames)},
      {kTransition.with("generation_checkpoint", "01").map(),
       err("invalid type: integer `1`, expected struct SemanticGenerationCheckpointUpdate")},
      {kTransition.with("generation_checkpoint", kUpdate.without("member").map()).map(), err("missing field `member`")},
      {kTransition.with("intent", kIntent.without("stage").map()).map(), err("missing field `stage`")},
      {kTransition.with("receipt", kReceipt.with("outcome", s("done")).map()).map(),
       err("unknown variant `done`, expected " + kOutcomeNames)},
      {s("t"), err("invalid type: string \"t\", expected struct SemanticStageTransition")},
  });
}

// ---- the names of the two artifact enumerations: tag values and payload fields

TEST(SemanticStages, ArtifactNames) {
  // The five stage-artifact tags in index order. Index 4 is dead_letter, and 5 is out of range.
  const std::string stage_tags =
      "one of `none`, `sql_source_manifest`, `graph_projection_manifest`, `vector`, `dead_letter`";
  // The three generation-artifact tags in index order; integer 4 is refused against a range of
  // three.
  const std::string generation_tags = "one of `lexical_index_manifest`, `ann_index_manifest`, `activation`";
  // Builds a tagged artifact map with one payload field set to integer 1. Each field name used is
  // wrong for its variant, so the error lists that variant's own field names.
  auto tagged = [](const std::string& tag, const std::string& key) { return m({s("artifact"), tag, s(key), "01"}); };
  // Only refusals are checked here. A float tag is refused as a variant identifier, and a field
  // index of 2 is out of range for the two fields of sql_source_manifest.
  check(se::t_semantic_stage_artifact, {
      {m({s("artifact"), s("Vector")}), err("unknown variant `Vector`, expected " + stage_tags)},
      {m({s("artifact"), "05"}), err("invalid value: integer `5`, expected variant index 0 <= i < 5")},
      {m({s("artifact"), "cb3ff8000000000000"}), err("invalid type: floating point `1.5`, expected variant identifier")},
      {tagged(s("sql_source_manifest"), "x"), err("unknown field `x`, expected `manifest` or `authorization`")},
      {tagged(s("graph_projection_manifest"), "x"), err("unknown field `x`, expected `manifest`")},
      {tagged(s("vector"), "manifest"), err("unknown field `manifest`, expected `vector`")},
      {tagged("04", "x"), err("unknown field `x`, expected `dead_letter`")},
      {m({s("artifact"), s("sql_source_manifest"), "02", "01"}),
       err("invalid value: integer `2`, expected field index 0 <= i < 2")},
  });
  // The generation artifact names none is refused, so it is not one of this enumeration's tags. A
  // tag given as bytes is still resolved, because the error reported is about the payload field,
  // not the tag.
  check(se::t_semantic_generation_artifact, {
      {m({s("artifact"), "04"}), err("invalid value: integer `4`, expected variant index 0 <= i < 3")},
      {m({s("artifact"), s("none")}), err("unknown variant `none`, expected " + generation_tags)},
      {tagged(s("lexical_index_manifest"), "x"), err("unknown field `x`, expected `manifest`")},
      {tagged(b("ann_index_manifest"), "x"), err("unknown field `x`, expected `manifest`")},
      {tagged(s("activation"), "x"), err("unknown field `x`, expected `target` or `pointer`")},
  });
}

// ---- the outbox leases and records of the stage operations

namespace mu = ov::protocol::mutation;
namespace ob = ov::protocol::outbox;

// The identity digest as the array of 32 unsigned integers it travels as
// (header dc 00 20; a byte from 0x80 up as cc and the byte).
std::string identity_digest_hex(const ov::mp::Digest32& d) {
  // The header of a MessagePack array16 with a count of 32, one element for each digest byte.
  std::string out = "dc0020";
  // Every byte becomes one unsigned integer element, in digest order.
  for (std::uint8_t x : d) {
    // The byte wrapped as a one-character string, so that its hexadecimal spelling can be
    // produced.
    const std::string one(1, static_cast<char>(x));
    // Bytes below 0x80 are positive fixints written as the byte alone, and bytes from 0x80 up take
    // the uint8 prefix cc. So 0x7f becomes "7f" and 0x80 becomes "cc80".
    out += (x >= 0x80 ? "cc" : "") + compact_hex(one);
  }
  // The full array, 32 elements long, each one or two bytes.
  return out;
}

// A valid identity of tenant "t", incarnation "i" and the given scope.
std::string identity(const mu::ScopeView& view, const std::string& scope) {
  // The digest is computed for tenant "t", the given view and incarnation "i". std::get throws
  // std::bad_variant_access if the call returns its other alternative, which fails the test at
  // set-up.
  const auto digest = std::get<ov::mp::Digest32>(mu::compute_mutation_scope_digest("t", view, "i"));
  return m({s("tenant"), s("t"), s("scope"), scope, s("incarnation_id"), s("i"), s("identity_digest"),
            identity_digest_hex(digest)});
}

// A native scope whose domain is written by its wire name. Its entries are in the order the test
// below checks: kind, domain, resource.
const std::string kKvScope = m({s("kind"), s("native"), s("domain"), s("kv_store"), s("resource"), s("r1")});
// A graph scope, in which the kind tag value and the field key are both the word graph.
const std::string kGraphScope = m({s("kind"), s("graph"), s("graph"), s("g")});
// The key-value identity pairs the digest of the view {true, 5, "r1"} with the native scope map.
const std::string kKvIdentity = identity({true, 5, "r1"}, kKvScope);
// The graph identity pairs the digest of the view {false, 0, "g"} with the graph scope map.
const std::string kGraphIdentity = identity({false, 0, "g"}, kGraphScope);

// An outbox intent with a three-byte binary payload and one header, in the field order it is
// written back in.
const std::string kOutboxIntent =
    m({s("topic"), s("semantic"), s("key"), s("k1"), s("payload"), "c403010203", s("headers"), m({s("a"), s("1")})});
// A committed version in its graph form, a tagged map holding source 1 and target 2.
const std::string kCommitted = m({s("graph"), m({s("source"), "01", s("target"), "02"})});

// An outbox record built around a given identity. The other fields are fixed, so the key-value and
// graph records differ only in their identity.
Entries outbox_record(const std::string& identity) {
  // Fields in declared order: schema version 1, ordinal 0, commit sequence 5, and a creation time
  // that needs the 64-bit integer encoding.
  return Entries{{
      {"schema_version", "01"},
      {"batch_id", s("b")},
      {"ordinal", "00"},
      {"identity", identity},
      {"committed_version", kCommitted},
      {"commit_sequence", "05"},
      {"intent", kOutboxIntent},
      {"created_at_ms", "cf0000010000000000"},
  }};
}

// A lease around a record that has already been encoded, as a map or as a sequence. This allows
// the nested-sequence case below.
Entries lease(const std::string& record) {
  // The attempt count is the largest unsigned 32-bit value. It checks the upper edge of the field,
  // whose next value is refused.
  return Entries{{
      {"record", record},
      {"consumer", s("stage-worker")},
      {"lease_epoch", "03"},
      {"lease_until_ms", "00"},
      {"attempt", "ceffffffff"},
  }};
}

// Outbox leases and records round trip with both scope kinds in their identities. The domain
// enumeration's edge indices are checked alongside them.
TEST(SemanticStages, OutboxLeasesAndRecords) {
  // A record whose identity carries the native key-value scope.
  const Entries kv_record = outbox_record(kKvIdentity);
  // A record whose identity carries the graph scope.
  const Entries graph_record = outbox_record(kGraphIdentity);
  // A native scope: tag first, then the domain's wire name and the resource.
  ASSERT_EQ(kKvScope, "83" + s("kind") + s("native") + s("domain") + s("kv_store") + s("resource") + s("r1"));
  // A graph scope: the tag value and the field key are the same word.
  ASSERT_EQ(kGraphScope, "82" + s("kind") + s("graph") + s("graph") + s("g"));
  // The canonical lease: the record nested as a map, all fields in declared order.
  const std::string kv_lease = lease(kv_record.map()).map();
  // Both scope kinds round trip inside a lease. The all-sequence form, with the record nested as a
  // sequence, is written back as maps. An attempt of 4294967296 overflows u32 and is refused. A
  // four-element sequence lacks one of the five fields.
  check(ob::t_mutation_outbox_lease, {
      // attempt 4294967295 as ce ff ff ff ff, lease_until_ms 0 as 00.
      {kv_lease, kv_lease},
      {lease(graph_record.map()).map(), lease(graph_record.map()).map()},
      // The sequence form, the record nested as a sequence too, is written back as maps.
      {lease(kv_record.seq()).seq(), kv_lease},
      {lease(kv_record.map()).with("attempt", "cf0000000100000000").map(),
       err("invalid value: integer `4294967296`, expected u32")},
      {lease(kv_record.map()).without("consumer").map(), err("missing field `consumer`")},
      {a({kv_record.map(), s("w"), "03", "00"}), err("invalid length 4, expected struct MutationOutboxLease with 5 elements")},
  });
  // A record on its own reads and is written back unchanged.
  check(ob::t_mutation_outbox_record, {{kv_record.map(), kv_record.map()}});
  // Every storage domain is written by its wire name; index 13 is the last.
  check(mu::t_mutation_domain, {
      {m({"0d", kNil}), s("control_plane")},
      {m({"08", kNil}), s("semantic_index")},
      {m({"0e", kNil}), err("invalid value: integer `14`, expected variant index 0 <= i < 14")},
  });
}

}  // namespace
