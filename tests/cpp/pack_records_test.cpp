// The records of a connector pack (entries, sections, annotations, references,
// model facts, entry kinds), the pointer references and movements of learning
// writes and the open-weight policy capability: each case is read from
// hand-written MessagePack and written back in the one canonical form.
#include <gtest/gtest.h>

#include <string>

#include "case_helpers.hpp"
#include "protocol/component/component.hpp"
#include "protocol/evolution/evolution.hpp"

namespace {

using ov::test::Entries;
using ov::test::a;
using ov::test::b;
using ov::test::check;
using ov::test::err;
using ov::test::m;
using ov::test::s;
using ov::test::digest;
using ov::test::repeat;
namespace cp = ov::protocol::component;

// The 64-character digest built from '0' is the sha256 value of the section fixture, so every
// other record test can reuse one known-good digest text.
const std::string kZeros = digest('0');
// Shared wording for digest text that is the wrong case or length, or carries a prefix such as
// "sha256:". Every such case is expected to fail with this one message, not with a per-case
// reason.
const std::string kNotHex = "value must be exactly 32 bytes encoded as lowercase hex";
// Used only when a digest arrives as raw bytes instead of text; that is a type refusal, worded
// apart from the shape refusal in kNotHex.
const std::string kDigestType = "exactly 64 lowercase hexadecimal characters";
// MessagePack nil; the refusal messages below name it "unit value".
const std::string kNil = "c0";
// MessagePack uint 64 holding the largest u64; no shorter form can hold it, so the cases expect it
// written back byte for byte.
const std::string kMax = "cfffffffffffffffff";

// ---- sections

const Entries kSection{{{"offset", "00"}, {"length", "00"}, {"sha256", kZeros}}};

// The canonical section is a three-entry map (0x83) keyed offset, length, sha256 in that order,
// with small integers as positive fixints and the digest as a str 8 of 64 characters (d9 40).
// Reordered, sequence and index-keyed inputs of the same three values must all collapse to it, and
// widened integers shrink, e.g. uint 8 0xcc 05 becomes 05 and uint 16 0xcd 0007 becomes 07.
TEST(PackSection, ReadAndWrittenInDeclarationOrder) {
  // The plain map form of the fixture serves as the expected output for every accepted row.
  const std::string canon = kSection.map();
  check(cp::t_pack_section, {
      {canon, "83" + s("offset") + "00" + s("length") + "00" + s("sha256") + "d940" + repeat("30", 64)},
      {kSection.reversed().map(), canon},
      {kSection.seq(), canon},
      {kSection.by_index(), canon},
      // integers come back in their shortest form
      {kSection.with("offset", kMax).map(), kSection.with("offset", kMax).map()},
      {kSection.with("offset", "cc05").with("length", "cd0007").map(),
       kSection.with("offset", "05").with("length", "07").map()},
      // keys as byte strings
      {m({b("offset"), "00", b("length"), "00", b("sha256"), kZeros}), canon},
  });
}

// The digest is accepted only as exactly 64 lowercase hex characters of text: an uppercase tail,
// 63 or 65 characters or a "sha256:" prefix all give the same shape error, and 32 raw bytes (bin
// 8, c4 20) give a type error. A short sequence names the struct and its three elements, while a
// long one is reported as "elements in sequence". With several fields missing, the first in
// declaration order is named, so an empty map reports offset. 0xff is negative fixint -1, refused
// as a u64.
TEST(PackSection, Refusals) {
  check(cp::t_pack_section, {
      {kSection.with("sha256", s(std::string(63, 'a') + "A")).map(), err(kNotHex)},
      {kSection.with("sha256", s(std::string(63, 'a'))).map(), err(kNotHex)},
      {kSection.with("sha256", s(std::string(65, 'a'))).map(), err(kNotHex)},
      {kSection.with("sha256", s("sha256:" + std::string(64, 'a'))).map(), err(kNotHex)},
      {kSection.with("sha256", "c420" + repeat("00", 32)).map(),
       err("invalid type: byte array, expected " + kDigestType)},
      {a({"00", "00"}), err("invalid length 2, expected struct PackSection with 3 elements")},
      {a({}), err("invalid length 0, expected struct PackSection with 3 elements")},
      {a({"00", "00", kZeros, "00"}), err("invalid length 4, expected 3 elements in sequence")},
      {kSection.without("sha256").map(), err("missing field `sha256`")},
      {m({}), err("missing field `offset`")},
      {kSection.with("extra", kNil).map(), err("unknown field `extra`, expected one of `offset`, `length`, `sha256`")},
      {m({s("offset"), "00", s("offset"), "00"}), err("duplicate field `offset`")},
      {m({"03", "00"}), err("invalid value: integer `3`, expected field index 0 <= i < 3")},
      {kSection.with("offset", "ff").map(), err("invalid value: integer `-1`, expected u64")},
      {kSection.with("length", kNil).map(), err("invalid type: unit value, expected u64")},
      {kNil, err("invalid type: unit value, expected struct PackSection")},
      {s("x"), err("invalid type: string \"x\", expected struct PackSection")},
  });
}

// ---- entry kinds and tool modes

TEST(PackEntryKind, NamesAndSingleKeyMaps) {
  // The twelve kind names in index order; index 0x0b (11) is skill_file, the last, so 0x0c (12)
  // falls outside the range.
  const std::string twelve =
      "one of `mcp_server`, `tool`, `skill`, `prompt`, `resource`, `resource_template`, `ontology`, `shapes`, "
      "`model_profile`, `a2a_card`, `manifest`, `skill_file`";
  // A kind is accepted as a bare name or as a map of exactly one entry whose key is the name, its
  // positive-fixint index or the name as bytes. The value must be nil or an empty map. Every
  // accepted form is written back as the bare name string. A uint 16 key (cd 0001) is refused as a
  // variant identifier even though its value is 1, while a nonzero integer value is refused as
  // "expected unit".
  check(cp::t_pack_entry_kind, {
      {s("tool"), s("tool")},
      {m({s("tool"), kNil}), s("tool")},
      {m({s("tool"), m({})}), s("tool")},
      {m({"01", kNil}), s("tool")},
      {m({b("tool"), kNil}), s("tool")},
      {m({"0b", kNil}), s("skill_file")},
      {s("mcp_server"), s("mcp_server")},
      {s("a2a_card"), s("a2a_card")},
      {s("Tool"), err("unknown variant `Tool`, expected " + twelve)},
      {m({s("tool"), "01"}), err("invalid type: integer `1`, expected unit")},
      {m({}), err("invalid value: map, expected map with a single key")},
      {m({s("tool"), kNil, s("skill"), kNil}), err("invalid value: map, expected map with a single key")},
      {m({"0c", kNil}), err("invalid value: integer `12`, expected variant index 0 <= i < 12")},
      {m({"cd0001", kNil}), err("invalid type: integer `1`, expected variant identifier")},
      {m({kNil, kNil}), err("invalid type: unit value, expected variant identifier")},
      {b("tool"), err("invalid type: byte array, expected string or map")},
      {"01", err("invalid type: integer `1`, expected string or map")},
      {kNil, err("invalid type: unit value, expected string or map")},
  });
}

// Two modes with condensed at index 0 and verbose at index 1. An empty map as the value counts as
// unit, but a map with any entry is refused; index 2 is already out of range.
TEST(ToolMode, NamesAndSingleKeyMaps) {
  check(cp::t_tool_mode, {
      {s("verbose"), s("verbose")},
      {m({s("verbose"), kNil}), s("verbose")},
      {m({"01", kNil}), s("verbose")},
      {m({"00", m({})}), s("condensed")},
      {s("Verbose"), err("unknown variant `Verbose`, expected `condensed` or `verbose`")},
      {"01", err("invalid type: integer `1`, expected string or map")},
      {m({s("verbose"), m({s("a"), "01"})}), err("invalid type: map, expected unit")},
      {m({"02", kNil}), err("invalid value: integer `2`, expected variant index 0 <= i < 2")},
  });
}

// ---- references

const Entries kRef{{{"uri", s("pack://t")}, {"kind", s("tool")}}};

// The canonical reference is uri first, then kind. An empty uri is kept as given, and a kind
// written in single-key map form is normalised to its bare name.
TEST(PackRef, ReadAndWrittenUriFirst) {
  // A fixmap of two entries (0x82), uri before kind.
  const std::string canon = "82" + s("uri") + s("pack://t") + s("kind") + s("tool");
  check(cp::t_pack_ref, {
      {kRef.map(), canon},
      {kRef.reversed().map(), canon},
      {kRef.by_index(), canon},
      {kRef.seq(), canon},
      {kRef.with("uri", s("")).map(), kRef.with("uri", s("")).map()},
      {kRef.with("kind", m({s("tool"), kNil})).map(), canon},
      // uint 8 and uint 64 keys are field indexes
      {m({"cf0000000000000001", s("tool"), "cc00", s("pack://t")}), canon},
  });
}

// Field indexes reach only 0 and 1, so 2 is refused. The uri must be text: a one-byte bin holding
// 0xff, which is not valid UTF-8, is refused as "expected a string". A missing uri is reported
// before a missing kind.
TEST(PackRef, Refusals) {
  check(cp::t_pack_ref, {
      {m({"02", s("x")}), err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {kRef.with("note", s("x")).map(), err("unknown field `note`, expected `uri` or `kind`")},
      {m({}), err("missing field `uri`")},
      {kRef.without("kind").map(), err("missing field `kind`")},
      {a({s("pack://t")}), err("invalid length 1, expected struct PackRef with 2 elements")},
      {a({s("pack://t"), s("tool"), s("x")}), err("invalid length 3, expected 2 elements in sequence")},
      {m({s("uri"), s("a"), s("uri"), s("b")}), err("duplicate field `uri`")},
      // uint 16 and negative keys are not field indexes
      {m({"cd0000", s("a")}), err("invalid type: integer `0`, expected field identifier")},
      {m({"ff", s("a")}), err("invalid type: integer `-1`, expected field identifier")},
      {kRef.with("uri", "c401ff").map(), err("invalid value: byte array, expected a string")},
      {kNil, err("invalid type: unit value, expected struct PackRef")},
  });
}

// A head fixture with revision 7 and a well-formed digest; the revision is a plain u64 with no
// lower bound beyond zero.
const Entries kHead{{{"binding_revision", "07"}, {"pack_digest", digest('a')}}};
// The blob digest here is not hex and is still accepted, since only the sha256 field is held to
// the digest shape.
const Entries kArchive{{{"blob_digest", s("ABC")}, {"length", "00"}, {"sha256", digest('b')}}};
// Producer name and version are free text with no format check in these cases.
const Entries kProducer{{{"name", s("packer")}, {"version", s("1.2")}}};

// The three small records each round-trip from map, reordered map and sequence to their
// declaration-order map. The head revision is kept at both 0 and the u64 maximum, and the archive
// length likewise accepts the maximum.
TEST(PackHeadArchiveProducer, ReadAndWritten) {
  // Head: binding_revision then pack_digest.
  check(cp::t_pack_head_ref, {
      {kHead.map(), kHead.map()},
      {kHead.reversed().map(), kHead.map()},
      {kHead.seq(), kHead.map()},
      {kHead.with("binding_revision", "00").map(), kHead.with("binding_revision", "00").map()},
      {kHead.with("binding_revision", kMax).map(), kHead.with("binding_revision", kMax).map()},
  });
  // Archive: blob_digest, length, sha256; the first is free-form, the last strict.
  check(cp::t_pack_archive_ref, {
      {kArchive.map(), kArchive.map()},
      {kArchive.seq(), kArchive.map()},
      // the blob digest is carried as received, whatever its form
      {kArchive.with("blob_digest", s("sha256:FF")).map(), kArchive.with("blob_digest", s("sha256:FF")).map()},
      {kArchive.with("blob_digest", s("")).map(), kArchive.with("blob_digest", s("")).map()},
      {kArchive.with("length", kMax).map(), kArchive.with("length", kMax).map()},
  });
  // Producer takes only the two text fields.
  check(cp::t_pack_producer, {
      {kProducer.map(), kProducer.map()},
      {kProducer.seq(), kProducer.map()},
  });
}

// The pack digest follows the same 64-lowercase-hex rule as the section digest. The revision
// refuses negative fixint -1 and also a float 64 equal to 1.0 (cb 3ff0…), so a whole-valued float
// does not pass as an integer.
TEST(PackHeadArchiveProducer, Refusals) {
  check(cp::t_pack_head_ref, {
      {kHead.with("pack_digest", s(std::string(64, 'A'))).map(), err(kNotHex)},
      {kHead.with("pack_digest", s(std::string(63, 'a'))).map(), err(kNotHex)},
      {kHead.with("pack_digest", s("sha256:" + std::string(64, 'a'))).map(), err(kNotHex)},
      {kHead.with("pack_digest", "c420" + repeat("aa", 32)).map(),
       err("invalid type: byte array, expected " + kDigestType)},
      {kHead.with("binding_revision", "ff").map(), err("invalid value: integer `-1`, expected u64")},
      {kHead.with("binding_revision", "cb3ff0000000000000").map(),
       err("invalid type: floating point `1.0`, expected u64")},
      {kHead.with("x", kNil).map(), err("unknown field `x`, expected `binding_revision` or `pack_digest`")},
      {a({"07"}), err("invalid length 1, expected struct PackHeadRef with 2 elements")},
      {kNil, err("invalid type: unit value, expected struct PackHeadRef")},
  });
  // In the archive only sha256 is checked for hex shape, unlike blob_digest, which accepted "ABC".
  // A two-item sequence is one short of three.
  check(cp::t_pack_archive_ref, {
      {kArchive.with("sha256", s(std::string(64, 'B'))).map(), err(kNotHex)},
      {kArchive.with("length", "ff").map(), err("invalid value: integer `-1`, expected u64")},
      {kArchive.with("x", kNil).map(), err("unknown field `x`, expected one of `blob_digest`, `length`, `sha256`")},
      {m({"03", "00"}), err("invalid value: integer `3`, expected field index 0 <= i < 3")},
      {a({s("x"), "00"}), err("invalid length 2, expected struct PackArchiveRef with 3 elements")},
  });
  // A missing version is reported once name is present; a third sequence item is refused.
  check(cp::t_pack_producer, {
      {kProducer.with("x", kNil).map(), err("unknown field `x`, expected `name` or `version`")},
      {kProducer.without("version").map(), err("missing field `version`")},
      {a({s("p"), s("1"), s("x")}), err("invalid length 3, expected 2 elements in sequence")},
  });
}

// ---- model facts

const Entries kModel{{{"provider", s("acme")}, {"model_identity", s("m-1")},
                      {"context_window_tokens", "cd2000"}, {"max_output_tokens", "cd1000"}}};
// The three capability flags, each nil. They appear in every canonical model-facts map, even when
// the input leaves them out.
const std::string kUndeclared = s("supports_tools") + kNil + s("supports_structured_output") + kNil +
                                s("supports_vision") + kNil;
const std::string kModelFour = kModel.values(4);  // the four required values, keys left to the case

// Builds a measured fact: a value string plus a run reference map. Only the value is matched
// against the variant list, e.g. "high" is valid for shell_proficiency but refused for
// stopping_behaviour.
std::string measured(const std::string& value) {
  return m({s("value"), s(value), s("evaluation_run_ref"),
            m({s("evaluation_id"), s("run-1"), s("digest"), s("d1")})});
}

// The canonical model facts: the required four, the capabilities, then the
// measured facts that are present.
std::string model_canon(const std::string& caps, const std::string& measured_entries, std::size_t n) {
  // n is the entry count of the written map: 7 for the four required values plus the three flags,
  // 8 with one measured fact and 9 with both.
  std::string out = ov::test::header(true, n);
  out += s("provider") + s("acme") + s("model_identity") + s("m-1") + s("context_window_tokens") + "cd2000" +
         s("max_output_tokens") + "cd1000";
  return out + caps + measured_entries;
}

// The camelCase spellings contextWindowTokens, shellProficiency and stoppingBehaviour are accepted
// and written back in snake_case. Nil measured facts are dropped from the output, while nil
// capability flags stay, so the count falls back to 7. Booleans keep their value: c3 is true and
// c2 is false.
TEST(PackModelFacts, ReadAndWritten) {
  // The baseline with no measured facts: the four required values plus three nil flags.
  const std::string seven = model_canon(kUndeclared, "", 7);
  // The shell fact in the form it must take in the output, after the flags.
  const std::string shell = s("shell_proficiency") + measured("high");
  // The stopping fact; when both are present it is written after the shell fact, as in the
  // nine-entry row.
  const std::string stop = s("stopping_behaviour") + measured("balanced");
  check(cp::t_pack_model_facts, {
      {kModel.map(), seven},
      {m({s("provider"), s("acme"), s("model_identity"), s("m-1"), s("contextWindowTokens"), "cd2000",
          s("max_output_tokens"), "cd1000"}),
       seven},
      {kModel.by_index(), seven},
      {kModel.seq(), seven},
      {kModel.reversed().map(), seven},
      {kModel.with("supports_vision", kNil).map(), seven},
      {kModel.with("supports_tools", "c3").with("supports_vision", "c2").map(),
       model_canon(s("supports_tools") + "c3" + s("supports_structured_output") + kNil + s("supports_vision") + "c2",
                   "", 7)},
      {kModel.with("shell_proficiency", kNil).map(), seven},
      {kModel.with("shellProficiency", measured("high")).map(), model_canon(kUndeclared, shell, 8)},
      {kModel.with("stoppingBehaviour", measured("balanced")).map(), model_canon(kUndeclared, stop, 8)},
      {kModel.with("stopping_behaviour", measured("balanced")).with("shell_proficiency", measured("high")).map(),
       model_canon(kUndeclared, shell + stop, 9)},
      // a sequence of nine with the shell fact nil: the stopping fact is the last entry
      {a({s("acme"), s("m-1"), "cd2000", "cd1000", kNil, kNil, kNil, kNil, measured("balanced")}),
       model_canon(kUndeclared, stop, 8)},
      {kModel.with("context_window_tokens", kMax).map(),
       ov::test::header(true, 7) + s("provider") + s("acme") + s("model_identity") + s("m-1") +
           s("context_window_tokens") + kMax + s("max_output_tokens") + "cd1000" + kUndeclared},
      {kModel.with("provider", s("")).with("max_output_tokens", "00").map(),
       ov::test::header(true, 7) + s("provider") + s("") + s("model_identity") + s("m-1") +
           s("context_window_tokens") + "cd2000" + s("max_output_tokens") + "00" + kUndeclared},
  });
}

// An alias and its snake_case name count as the same field, so giving both is a duplicate reported
// under the snake_case name. Missing fields are reported in declaration order, with provider named
// before max_output_tokens. Field indexes stop at 8, and a sequence must hold exactly nine values.
TEST(PackModelFacts, Refusals) {
  // The unknown-field message lists twelve accepted keys for nine fields, because three fields
  // also take a camelCase alias; near spellings such as context_windowTokens are refused.
  const std::string twelve =
      "one of `provider`, `model_identity`, `contextWindowTokens`, `context_window_tokens`, `max_output_tokens`, "
      "`supports_tools`, `supports_structured_output`, `supports_vision`, `shellProficiency`, "
      "`shell_proficiency`, `stoppingBehaviour`, `stopping_behaviour`";
  check(cp::t_pack_model_facts, {
      {kModel.with("shellProficiency", measured("high")).with("shell_proficiency", measured("low")).map(),
       err("duplicate field `shell_proficiency`")},
      {kModel.with("contextWindowTokens", "01").map(), err("duplicate field `context_window_tokens`")},
      {kModel.without("max_output_tokens").map(), err("missing field `max_output_tokens`")},
      {kModel.without("max_output_tokens").without("provider").map(), err("missing field `provider`")},
      {kModel.without("context_window_tokens").map(), err("missing field `context_window_tokens`")},
      {kModel.with("supports_vision", "01").map(), err("invalid type: integer `1`, expected a boolean")},
      {kModel.with("Provider", s("x")).map(), err("unknown field `Provider`, expected " + twelve)},
      {kModel.with("context_windowTokens", "01").map(),
       err("unknown field `context_windowTokens`, expected " + twelve)},
      {kModel.with("contextwindowtokens", "01").map(), err("unknown field `contextwindowtokens`, expected " + twelve)},
      {m({"09", "00"}), err("invalid value: integer `9`, expected field index 0 <= i < 9")},
      {a({s("acme"), s("m-1"), "01"}), err("invalid length 3, expected struct PackModelFacts with 9 elements")},
      {a({s("acme"), s("m-1"), "01", "01", kNil, kNil, kNil, kNil, kNil, kNil}),
       err("invalid length 10, expected 9 elements in sequence")},
      {kModel.with("context_window_tokens", "ff").map(), err("invalid value: integer `-1`, expected u64")},
      {kModel.with("stopping_behaviour", measured("high")).map(),
       err("unknown variant `high`, expected one of `stops_early`, `balanced`, `over_verifies`")},
      {kNil, err("invalid type: unit value, expected struct PackModelFacts")},
  });
}

// ---- annotations

const char* const kAnnotationKeys[] = {
    "provides", "requires_capabilities", "modalities_in", "modalities_out", "required_scopes",
    "read_only_hint", "destructive_hint", "idempotent_hint", "open_world_hint", "contract_version",
    "cost", "latency_declared", "model", "sdk_contract_pin", "tool_mode",
};

// The annotations written in full: every key with its value from `set`, else
// the default (an empty list for the first five, nil for the rest).
std::string annotations(const Entries& set = {}) {
  // A fixmap of 15 entries, one per annotation key, in the order of kAnnotationKeys.
  std::string out = "8f";
  for (std::size_t k = 0; k < 15; ++k) {
    // The five list fields default to an empty fixarray (0x90) and the rest to nil, matching what
    // an empty input must produce.
    std::string value = k < 5 ? "90" : kNil;
    // A later item in set with the same key overrides an earlier one, since the loop keeps
    // overwriting value.
    for (const auto& [key, v] : set.items)
      if (key == kAnnotationKeys[k]) value = v;
    out += s(kAnnotationKeys[k]) + value;
  }
  return out;
}

// Both an empty map and an empty sequence yield every default. A short sequence fills fields from
// the front, so three lists set provides, requires_capabilities and modalities_in. A nil hint
// stays nil while a false hint (c2) is kept, and an empty provides list is the same as the
// default. Free-text fields such as contract_version and sdk_contract_pin are not checked for
// form, and key index 0x0e (14) is tool_mode.
TEST(PackAnnotations, EveryFieldDefaulted) {
  // The all-default annotations, used as the expected result of both empty inputs.
  const std::string empty = annotations();
  // An array 16 (dc 0040) of exactly 64 scopes: the largest list the cap allows.
  const std::string scopes64 = "dc0040" + repeat(s("s"), 64);
  // read_only_hint given as nil stays nil, while destructive_hint given as false stays false.
  const Entries hints{{{"read_only_hint", kNil}, {"destructive_hint", "c2"}}};
  // Cost with only currency and per-call price; the two per-token prices are absent.
  const std::string cost = m({s("currency"), s("USD"), s("per_call_micros"), "05"});
  // The missing per-token prices are written back as nil, after the two given fields.
  const std::string cost_canon = m({s("currency"), s("USD"), s("per_call_micros"), "05",
                                    s("input_per_mtok_micros"), kNil, s("output_per_mtok_micros"), kNil});
  // Latency with both percentiles; it comes back unchanged.
  const std::string latency = m({s("p50_ms"), "0a", s("p95_ms"), "14"});
  check(cp::t_pack_annotations, {
      {m({}), empty},
      {a({}), empty},
      {a({a({s("p")}), a({s("c")}), a({s("text")})}),
       annotations(Entries{{{"provides", a({s("p")})}, {"requires_capabilities", a({s("c")})},
                            {"modalities_in", a({s("text")})}}})},
      {hints.map(), annotations(Entries{{{"destructive_hint", "c2"}}})},
      {m({s("provides"), "90"}), empty},
      {m({s("required_scopes"), scopes64}), annotations(Entries{{{"required_scopes", scopes64}}})},
      // repeated items are kept, in order
      {m({s("modalities_in"), a({s("text"), s("text")})}),
       annotations(Entries{{{"modalities_in", a({s("text"), s("text")})}}})},
      {m({s("tool_mode"), m({"01", kNil})}), annotations(Entries{{{"tool_mode", s("verbose")}}})},
      {m({s("contract_version"), s("not a version"), s("sdk_contract_pin"), s("")}),
       annotations(Entries{{{"contract_version", s("not a version")}, {"sdk_contract_pin", s("")}}})},
      {m({s("cost"), cost, s("latency_declared"), latency}),
       annotations(Entries{{{"cost", cost_canon}, {"latency_declared", latency}}})},
      {m({s("model"), kModel.map()}), annotations(Entries{{{"model", model_canon(kUndeclared, "", 7)}}})},
      {m({"0e", s("condensed")}), annotations(Entries{{{"tool_mode", s("condensed")}}})},
  });
}

// List fields refuse nil rather than defaulting it, and a declared length of 65 (dc 0041) is
// refused even when the items are nils that would fail on their own. A sequence of 16 is one past
// the 15 fields, and key index 0x0f (15) is out of range.
TEST(PackAnnotations, Refusals) {
  std::string fifteen = "one of ";
  // Builds the "one of `provides`, `requires_capabilities`, …" wording from the key table, with a
  // comma before every name after the first.
  for (std::size_t k = 0; k < 15; ++k) fifteen += std::string(k ? ", `" : "`") + kAnnotationKeys[k] + "`";
  check(cp::t_pack_annotations, {
      {kNil, err("invalid type: unit value, expected struct PackAnnotations")},
      {m({s("provides"), kNil}), err("invalid type: unit value, expected an array containing at most 64 items")},
      {m({s("required_scopes"), "dc0041" + repeat(s("s"), 65)}), err("collection exceeds 64 items")},
      // the cap is checked before the items are read
      {m({s("provides"), "dc0041" + repeat("c0", 65)}), err("collection exceeds 64 items")},
      {m({s("provides"), a({"01"})}), err("invalid type: integer `1`, expected a string")},
      {m({s("read_only_hint"), "01"}), err("invalid type: integer `1`, expected a boolean")},
      {m({s("tool_mode"), kNil, s("tool_mode"), kNil}), err("duplicate field `tool_mode`")},
      {m({s("tool_mode"), "01"}), err("invalid type: integer `1`, expected string or map")},
      {m({s("tool_mode"), s("loud")}), err("unknown variant `loud`, expected `condensed` or `verbose`")},
      {m({s("hints"), kNil}), err("unknown field `hints`, expected " + fifteen)},
      {m({"0f", kNil}), err("invalid value: integer `15`, expected field index 0 <= i < 15")},
      {"dc0010" + repeat("90", 5) + repeat(kNil, 11), err("invalid length 16, expected 15 elements in sequence")},
  });
}

// ---- entries

const Entries kEntry{{{"kind", s("tool")}, {"uri", s("pack://t")}, {"name", s("t")},
                      {"media_type", s("application/json")}, {"body", kSection.map()}}};

// The canonical entry: the five given values, the schemas, annotations and references.
std::string entry_canon(const std::string& input_schema, const std::string& annotations_hex,
                        const std::string& references) {
  // A fixmap of nine entries (0x89): the five given values, input_schema, an output_schema fixed
  // at nil in these cases, annotations and references, in that order.
  return "89" + s("kind") + s("tool") + s("uri") + s("pack://t") + s("name") + s("t") + s("media_type") +
         s("application/json") + s("body") + kSection.map() + s("input_schema") + input_schema +
         s("output_schema") + kNil + s("annotations") + annotations_hex + s("references") + references;
}

// A full sequence with nil schemas and empty annotations and references gives the same bare entry
// as the short map. An input_schema holding a section is itself canonicalised, with its keys
// reordered and its uint 8 length shrunk. Sixty-four references are the most accepted. Empty uri,
// name and media_type are kept.
TEST(PackEntry, ReadAndWrittenComplete) {
  // With no optional fields, both schemas are nil, annotations are all defaults and references is
  // an empty array.
  const std::string bare = entry_canon(kNil, annotations(), "90");
  // An array 16 of 64 references, the cap.
  const std::string refs64 = "dc0040" + repeat(kRef.map(), 64);
  // The section keys are out of order and the length is widened to uint 8.
  const std::string section = m({s("length"), "cc05", s("offset"), "01", s("sha256"), digest('c')});
  // The same section in declaration order, with length shrunk to fixint 05.
  const std::string section_canon = m({s("offset"), "01", s("length"), "05", s("sha256"), digest('c')});
  check(cp::t_pack_entry, {
      {kEntry.map(), bare},
      {kEntry.seq(), bare},
      {kEntry.by_index(), bare},
      {a({s("tool"), s("pack://t"), s("t"), s("application/json"), kSection.seq(), kNil, kNil, a({}), a({})}), bare},
      {kEntry.with("input_schema", kNil).with("output_schema", kNil).map(), bare},
      {kEntry.with("input_schema", section).map(), entry_canon(section_canon, annotations(), "90")},
      {kEntry.with("references", refs64).map(), entry_canon(kNil, annotations(), refs64)},
      // references before the kind: written back in declaration order
      {kEntry.with("references", a({kRef.seq()})).reversed().map(), entry_canon(kNil, annotations(), a({kRef.map()}))},
      {m({s("kind"), s("tool"), s("uri"), s(""), s("name"), s(""), s("media_type"), s(""), s("body"), kSection.map()}),
       "89" + s("kind") + s("tool") + s("uri") + s("") + s("name") + s("") + s("media_type") + s("") + s("body") +
           kSection.map() + s("input_schema") + kNil + s("output_schema") + kNil + s("annotations") + annotations() +
           s("references") + "90"},
  });
}

// Unlike the annotation fields, annotations and references may be omitted but not given as nil.
// References refuse a map, and a declared count of 65 is refused whether the items are valid
// references or nils. With kind and body both missing, kind is named first. An uppercase kind name
// is refused with the full list of twelve kinds.
TEST(PackEntry, Refusals) {
  // The nine entry fields in declaration order, as the unknown-field message lists them.
  const std::string nine =
      "one of `kind`, `uri`, `name`, `media_type`, `body`, `input_schema`, `output_schema`, `annotations`, "
      "`references`";
  check(cp::t_pack_entry, {
      {a({s("tool"), s("pack://t"), s("t"), s("application/json")}),
       err("invalid length 4, expected struct PackEntry with 9 elements")},
      {a({}), err("invalid length 0, expected struct PackEntry with 9 elements")},
      {a({s("tool"), s("u"), s("t"), s("m"), kSection.map(), kNil, kNil, m({}), a({}), kNil}),
       err("invalid length 10, expected 9 elements in sequence")},
      {kEntry.with("annotations", kNil).map(), err("invalid type: unit value, expected struct PackAnnotations")},
      {kEntry.with("references", kNil).map(),
       err("invalid type: unit value, expected an array containing at most 64 items")},
      {kEntry.with("references", m({})).map(), err("invalid type: map, expected an array containing at most 64 items")},
      {kEntry.with("references", "dc0041" + repeat(kRef.map(), 65)).map(), err("collection exceeds 64 items")},
      {kEntry.with("references", "dc0041" + repeat(kNil, 65)).map(), err("collection exceeds 64 items")},
      {kEntry.with("extra", kNil).map(), err("unknown field `extra`, expected " + nine)},
      {kEntry.without("body").map(), err("missing field `body`")},
      {kEntry.without("kind").without("body").map(), err("missing field `kind`")},
      {kEntry.with("body", kNil).map(), err("invalid type: unit value, expected struct PackSection")},
      {m({s("input_schema"), kNil, s("input_schema"), kNil}), err("duplicate field `input_schema`")},
      {m({"09", kNil}), err("invalid value: integer `9`, expected field index 0 <= i < 9")},
      {kEntry.with("kind", s("Tool")).map(),
       err("unknown variant `Tool`, expected one of `mcp_server`, `tool`, `skill`, `prompt`, `resource`, "
           "`resource_template`, `ontology`, `shapes`, `model_profile`, `a2a_card`, `manifest`, `skill_file`")},
      {kEntry.with("uri", "01").map(), err("invalid type: integer `1`, expected a string")},
      {kNil, err("invalid type: unit value, expected struct PackEntry")},
  });
}

// A map is walked in order: each value is read when its key is met, and a
// repeated key is refused before its second value is looked at.
TEST(PackRecords, EntriesReadInTheOrderReceived) {
  // The digest error wins when sha256 comes first, and the unknown key wins when it comes first,
  // so which refusal is reported follows entry order, not field order. A duplicate offset is
  // refused even though its second value, nil, would also fail.
  check(cp::t_pack_section, {
      {m({s("sha256"), s("x"), s("zzz"), "00"}), err(kNotHex)},
      {m({s("zzz"), "00", s("sha256"), s("x")}), err("unknown field `zzz`, expected one of `offset`, `length`, `sha256`")},
      {m({s("offset"), "00", s("offset"), kNil}), err("duplicate field `offset`")},
  });
  // The duplicate is reported although its second value is a string where a u64 is needed. A bad
  // supports_tools value ends the read before the repeated provider is reached.
  check(cp::t_pack_model_facts, {
      {m({s("contextWindowTokens"), "01", s("context_window_tokens"), s("x")}),
       err("duplicate field `context_window_tokens`")},
      {m({s("supports_tools"), "01", s("provider"), s("p"), s("provider"), s("p")}),
       err("invalid type: integer `1`, expected a boolean")},
  });
  // A repeated provides is refused before its nil second value is read. A bin item holding the
  // single byte 0xff is refused because it is not valid UTF-8.
  check(cp::t_pack_annotations, {
      {m({s("provides"), a({}), s("provides"), kNil}), err("duplicate field `provides`")},
      // list items given as bytes are texts when they are UTF-8
      {m({s("provides"), a({b("p")})}), annotations(Entries{{{"provides", a({s("p")})}}})},
      {m({s("provides"), a({"c401ff"})}), err("invalid value: byte array, expected a string")},
  });
  // The nil references, read first, fail before the unknown extra key is met. In the three-item
  // list, the second reference lacks kind and its refusal stops the read, so the nil third item is
  // never reached.
  check(cp::t_pack_entry, {
      {kEntry.with("references", kNil).with("extra", kNil).map(),
       err("invalid type: unit value, expected an array containing at most 64 items")},
      {m({s("references"), a({}), s("references"), kNil}), err("duplicate field `references`")},
      // the first failing reference ends the read
      {kEntry.with("references", a({kRef.map(), m({s("uri"), s("u")}), kNil})).map(), err("missing field `kind`")},
  });
}

// ---- pointer references and movements

TEST(PointerRef, TaggedInsideTheMap) {
  // The adapter form: a "pointer" tag inside the map with graph as its one field, tag written
  // first.
  const std::string adapter = m({s("pointer"), s("adapter"), s("graph"), s("g1")});
  // The generation form: the same tag key with logical as its field.
  const std::string generation = m({s("pointer"), s("generation"), s("logical"), s("live")});
  // The tag may follow the field, arrive as a sequence (tag then field), be sent as bytes or as
  // index 0 or 1, and the field key may be index 0. Each form is written back as the tagged map.
  // An empty graph string is accepted.
  check(cp::t_pointer_ref, {
      {adapter, adapter},
      {m({s("graph"), s("g1"), s("pointer"), s("adapter")}), adapter},
      {a({s("adapter"), s("g1")}), adapter},
      {m({b("pointer"), b("adapter"), b("graph"), s("g1")}), adapter},
      {m({s("pointer"), "00", "00", s("g1")}), adapter},
      {m({s("pointer"), "01", s("logical"), s("live")}), generation},
      {m({s("pointer"), s("generation"), s("logical"), b("live")}), generation},
      {m({s("pointer"), s("adapter"), s("graph"), s("")}), m({s("pointer"), s("adapter"), s("graph"), s("")})},
  });
}

// Each variant takes exactly one field, and the other variant's field is refused as unknown. Field
// index 1 is out of range. A sequence holding only the tag reports length 0 against the variant it
// names, while an empty sequence or map reports the missing tag. A repeated tag or field is
// refused, and graph must be UTF-8 text.
TEST(PointerRef, Refusals) {
  check(cp::t_pointer_ref, {
      {m({s("pointer"), s("adapter"), s("logical"), s("x")}), err("unknown field `logical`, expected `graph`")},
      {m({s("pointer"), s("generation"), s("logical"), s("x"), s("note"), kNil}),
       err("unknown field `note`, expected `logical`")},
      {m({s("pointer"), "02", s("logical"), s("x")}), err("invalid value: integer `2`, expected variant index 0 <= i < 2")},
      {m({s("pointer"), s("Adapter")}), err("unknown variant `Adapter`, expected `adapter` or `generation`")},
      {m({s("pointer"), kNil}), err("invalid type: unit value, expected variant identifier")},
      {m({s("pointer"), s("adapter"), "01", s("x")}), err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {a({s("adapter")}), err("invalid length 0, expected struct variant PointerRef::Adapter with 1 element")},
      {a({s("generation")}), err("invalid length 0, expected struct variant PointerRef::Generation with 1 element")},
      {a({s("adapter"), s("a"), s("b")}), err("invalid length 2, expected 1 element in sequence")},
      {a({}), err("missing field `pointer`")},
      {m({}), err("missing field `pointer`")},
      {m({s("pointer"), s("adapter")}), err("missing field `graph`")},
      {m({s("pointer"), s("adapter"), s("pointer"), s("adapter")}), err("duplicate field `pointer`")},
      {m({s("pointer"), s("adapter"), s("graph"), s("a"), s("graph"), s("b")}), err("duplicate field `graph`")},
      {m({s("pointer"), s("adapter"), s("graph"), "c401ff"}), err("invalid value: byte array, expected a string")},
      {m({s("pointer"), s("adapter"), s("graph"), "01"}), err("invalid type: integer `1`, expected a string")},
      {s("adapter"), err("invalid type: string \"adapter\", expected internally tagged enum PointerRef")},
  });
}

// Activate carries target and receipt_digest, with index keys 0 for target and 1 for
// receipt_digest; rollback carries nothing. The tag is accepted as a name, as bytes, as a fixint
// index or as uint 8 (cc 01), and each accepted form is written back as the tagged map.
TEST(PointerMovement, ActivateOrRollback) {
  // The canonical activate: tag, then target, then receipt_digest.
  const std::string activate = m({s("movement"), s("activate"), s("target"), s("t1"), s("receipt_digest"), s("d")});
  // The canonical rollback is the tag alone.
  const std::string rollback = m({s("movement"), s("rollback")});
  check(cp::t_pointer_movement, {
      {activate, activate},
      {m({s("target"), s("t1"), s("movement"), s("activate"), s("receipt_digest"), s("d")}), activate},
      {m({s("movement"), s("activate"), "01", s("d"), "00", s("t1")}), activate},
      {a({s("activate"), s("t1"), s("d")}), activate},
      {m({s("movement"), "00", s("target"), s("t1"), s("receipt_digest"), s("d")}), activate},
      {rollback, rollback},
      // beside the rollback tag every other entry is dropped unread
      {m({s("movement"), s("rollback"), s("target"), s("t"), s("note"), "01"}), rollback},
      {m({s("note"), m({}), s("movement"), b("rollback")}), rollback},
      {a({s("rollback")}), rollback},
      {m({s("movement"), "01"}), rollback},
      {m({s("movement"), "cc01"}), rollback},
  });
}

// Extra map entries beside a rollback tag are dropped, but a rollback sequence with any item is
// refused, and activate refuses an unknown key. A sequence of activate needs exactly two fields.
// With activate given bare, target is reported missing before receipt_digest.
TEST(PointerMovement, Refusals) {
  check(cp::t_pointer_movement, {
      {m({s("movement"), s("activate"), s("target"), s("t")}), err("missing field `receipt_digest`")},
      {m({s("movement"), s("activate")}), err("missing field `target`")},
      {m({s("movement"), s("activate"), s("target"), s("t"), s("receipt_digest"), s("d"), s("note"), s("x")}),
       err("unknown field `note`, expected `target` or `receipt_digest`")},
      {a({s("rollback"), s("t")}), err("invalid length 1, expected 0 elements in sequence")},
      {a({s("activate"), s("t")}), err("invalid length 1, expected struct variant PointerMovement::Activate with 2 elements")},
      {a({s("activate"), s("t"), s("d"), s("x")}), err("invalid length 3, expected 2 elements in sequence")},
      {m({s("movement"), "02"}), err("invalid value: integer `2`, expected variant index 0 <= i < 2")},
      {m({s("movement"), s("Activate")}), err("unknown variant `Activate`, expected `activate` or `rollback`")},
      // a uint 16 tag is not a variant index
      {m({s("movement"), "cd0001"}), err("invalid type: integer `1`, expected variant identifier")},
      {m({}), err("missing field `movement`")},
      {a({}), err("missing field `movement`")},
      {m({s("movement"), s("rollback"), s("movement"), s("rollback")}), err("duplicate field `movement`")},
      {m({s("movement"), s("activate"), "02", s("x")}), err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {m({s("movement"), s("activate"), s("target"), s("t"), s("target"), s("t"), s("receipt_digest"), s("d")}),
       err("duplicate field `target`")},
      {kNil, err("invalid type: unit value, expected internally tagged enum PointerMovement")},
  });
}

// ---- open-weight policy capability

const std::string kLogprobs = m({s("chosen_token"), "c3", s("top_k"), "05", s("auxiliary_draws"), "c2"});
// Nine of the eleven capability fields; adapter_digest and controls are left out to show their
// defaults. The probed_at_ms value is given as uint 64 and must come back in that form.
const Entries kCapability{{{"provider", s("acme")},
                           {"endpoint_ref", s("ep:1")},
                           {"base_checkpoint_digest", digest('1')},
                           {"tokenizer_digest", digest('2')},
                           {"decode_params_digest", digest('3')},
                           {"artifact_destination_ref", s("bucket/out")},
                           {"logprobs", kLogprobs},
                           {"probe_digest", digest('4')},
                           {"probed_at_ms", "cf0000018c00000000"}}};

// One stage setting: enabled, then scope, both always written.
std::string setting(const std::string& enabled, const std::string& scope) {
  return m({s("enabled"), enabled, s("scope"), scope});
}
// All three stages disabled (c2) with nil scope, in the order capture, train, promote; this is
// what an omitted or empty controls map becomes.
const std::string kDefaultControls =
    m({s("capture"), setting("c2", kNil), s("train"), setting("c2", kNil), s("promote"), setting("c2", kNil)});

// A fixmap of eleven entries (0x8b) in declaration order, with adapter_digest fourth and controls
// ninth, so both appear even when the input omits them.
std::string capability(const std::string& adapter, const std::string& controls) {
  return "8b" + s("provider") + s("acme") + s("endpoint_ref") + s("ep:1") + s("base_checkpoint_digest") + digest('1') +
         s("adapter_digest") + adapter + s("tokenizer_digest") + digest('2') + s("decode_params_digest") +
         digest('3') + s("artifact_destination_ref") + s("bucket/out") + s("logprobs") + kLogprobs + s("controls") +
         controls + s("probe_digest") + digest('4') + s("probed_at_ms") + "cf0000018c00000000";
}

// A nil or omitted adapter digest gives the bare form. An eleven-item sequence whose controls are
// an empty sequence still yields the default controls. A partial controls map is filled out stage
// by stage, and a nested sequence whose first setting holds only true enables capture.
// probed_at_ms 0 is written as fixint 00 in place of the 18 hex characters of the uint 64.
TEST(OpenWeightPolicyCapability, ReadAndWrittenInFull) {
  // Adapter digest nil, default controls.
  const std::string bare = capability(kNil, kDefaultControls);
  // The same record with an adapter digest present.
  const std::string eleven = capability(digest('5'), kDefaultControls);
  // Only train is given, enabled with a scope; capture and promote must default.
  const std::string controls = m({s("train"), m({s("enabled"), "c3", s("scope"), s("tenant/a")})});
  // The expected controls: train filled in and the other two stages defaulted on either side.
  const std::string controls_canon = m({s("capture"), setting("c2", kNil), s("train"), setting("c3", s("tenant/a")),
                                        s("promote"), setting("c2", kNil)});
  // Eleven positional values, with controls given as an empty sequence.
  const std::string all = a({s("acme"), s("ep:1"), digest('1'), digest('5'), digest('2'), digest('3'),
                             s("bucket/out"), kLogprobs, a({}), digest('4'), "cf0000018c00000000"});
  check(cp::t_open_weight_policy_capability, {
      {kCapability.map(), bare},
      {kCapability.reversed().map(), bare},
      {kCapability.with("adapter_digest", kNil).map(), bare},
      {kCapability.with("adapter_digest", digest('5')).map(), eleven},
      {all, eleven},
      {kCapability.with("controls", m({})).map(), bare},
      {kCapability.with("controls", controls).map(), capability(kNil, controls_canon)},
      {kCapability.with("controls", a({a({"c3"})})).map(),
       capability(kNil, m({s("capture"), setting("c3", kNil), s("train"), setting("c2", kNil), s("promote"),
                           setting("c2", kNil)}))},
      {kCapability.with("probed_at_ms", "00").map(), "8b" + bare.substr(2, bare.size() - 2 - 18) + "00"},
      {kCapability.with("provider", s(std::string(1024, 'a'))).map(),
       "8b" + s("provider") + s(std::string(1024, 'a')) + bare.substr(2 + s("provider").size() + s("acme").size())},
  });
}

// The provider must be 1 to 1024 bytes from an ASCII identifier alphabet, so a space or a two-byte
// UTF-8 letter is refused. The endpoint and destination refs must be text, not an integer or
// bytes. Digests follow the lowercase hex rule. Controls and logprobs refuse nil, while a sequence
// of twelve is reported as "elements in sequence".
TEST(OpenWeightPolicyCapability, Refusals) {
  // The eleven accepted keys in declaration order, as they appear in the unknown-field message.
  const std::string eleven_keys =
      "one of `provider`, `endpoint_ref`, `base_checkpoint_digest`, `adapter_digest`, `tokenizer_digest`, "
      "`decode_params_digest`, `artifact_destination_ref`, `logprobs`, `controls`, `probe_digest`, `probed_at_ms`";
  // The short-sequence wording, shared by the length rows below.
  const std::string seq_len = "expected struct OpenWeightPolicyCapability with 11 elements";
  // One valid digest reused for every digest slot in the sequence rows.
  const std::string d = digest('1');
  check(cp::t_open_weight_policy_capability, {
      {kCapability.with("provider", s("")).map(), err("resource id must contain 1..=1024 bytes")},
      {kCapability.with("provider", s(std::string(1025, 'a'))).map(), err("resource id must contain 1..=1024 bytes")},
      {kCapability.with("provider", s("ac me")).map(), err("resource id must use the canonical ASCII identifier alphabet")},
      {kCapability.with("provider", s("acm\xc3\xa9")).map(),
       err("resource id must use the canonical ASCII identifier alphabet")},
      {kCapability.with("endpoint_ref", "01").map(),
       err("invalid type: integer `1`, expected a canonical opaque id containing at most 1024 bytes")},
      {kCapability.with("artifact_destination_ref", b("x")).map(),
       err("invalid type: byte array, expected a canonical opaque id containing at most 1024 bytes")},
      {kCapability.with("adapter_digest", s(std::string(64, 'A'))).map(), err(kNotHex)},
      {kCapability.with("probe_digest", "c420" + repeat("00", 32)).map(),
       err("invalid type: byte array, expected " + kDigestType)},
      {kCapability.with("controls", kNil).map(), err("invalid type: unit value, expected struct PolicyControls")},
      {kCapability.with("controls", kDefaultControls).with("controls2", kNil).map(),
       err("unknown field `controls2`, expected " + eleven_keys)},
      {m({s("controls"), m({}), s("controls"), m({})}), err("duplicate field `controls`")},
      {kCapability.with("logprobs", kNil).map(), err("invalid type: unit value, expected struct LogprobSupport")},
      {kCapability.with("probed_at_ms", "ff").map(), err("invalid value: integer `-1`, expected u64")},
      {kCapability.without("probed_at_ms").without("provider").map(), err("missing field `provider`")},
      {kCapability.without("logprobs").map(), err("missing field `logprobs`")},
      {m({"0b", kNil}), err("invalid value: integer `11`, expected field index 0 <= i < 11")},
      {a({s("acme"), s("ep"), d}), err("invalid length 4, " + seq_len)},
      {a({s("acme"), s("ep"), d, kNil, d, d, s("o"), kLogprobs}), err("invalid length 9, " + seq_len)},
      {a({s("acme"), s("ep"), d, kNil, d, d, s("o"), kLogprobs, m({}), d}), err("invalid length 10, " + seq_len)},
      {a({s("acme"), s("ep"), d, kNil, d, d, s("o"), kLogprobs, m({}), d, "00", "00"}),
       err("invalid length 12, expected 11 elements in sequence")},
      {kNil, err("invalid type: unit value, expected struct OpenWeightPolicyCapability")},
  });
}

// enabled defaults to false and scope to nil, and a scope may be set while the stage is disabled.
// An explicit nil enabled is refused, whereas a nil scope is accepted. An empty scope string fails
// the resource-id length rule. Policy controls read from an empty map or sequence give all three
// defaults and refuse a fourth stage.
TEST(OpenWeightPolicyCapability, ControlsAndSettings) {
  check(cp::t_control_setting, {
      {m({s("enabled"), "c3"}), setting("c3", kNil)},
      {m({s("scope"), kNil}), setting("c2", kNil)},
      {m({}), setting("c2", kNil)},
      {a({"c3", s("t/a")}), setting("c3", s("t/a"))},
      // a scope may stand beside a disabled stage
      {m({s("scope"), s("t/a")}), setting("c2", s("t/a"))},
      {m({s("enabled"), kNil}), err("invalid type: unit value, expected a boolean")},
      {m({s("enabled"), "c3", s("scope"), kNil, s("note"), kNil}), err("unknown field `note`, expected `enabled` or `scope`")},
      {m({"02", kNil}), err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {m({s("scope"), s("")}), err("resource id must contain 1..=1024 bytes")},
      {a({"c3", kNil, kNil}), err("invalid length 3, expected 2 elements in sequence")},
      {kNil, err("invalid type: unit value, expected struct ControlSetting")},
  });
  check(cp::t_policy_controls, {
      {m({}), kDefaultControls},
      {a({}), kDefaultControls},
      {a({m({}), m({}), m({}), m({})}), err("invalid length 4, expected 3 elements in sequence")},
      {m({s("stage"), m({})}), err("unknown field `stage`, expected one of `capture`, `train`, `promote`")},
      {m({"03", m({})}), err("invalid value: integer `3`, expected field index 0 <= i < 3")},
      {m({s("train"), m({}), s("train"), m({})}), err("duplicate field `train`")},
  });
  namespace ev = ov::protocol::evolution;
  // chosen_token is required, top_k defaults to 0 and auxiliary_draws to false. top_k is a u16, so
  // 256 stays a uint 16 (cd 0100) and 65536, given as uint 32 (ce 00010000), is refused.
  check(ev::t_logprob_support, {
      {kLogprobs, kLogprobs},
      {m({s("chosen_token"), "c2"}), m({s("chosen_token"), "c2", s("top_k"), "00", s("auxiliary_draws"), "c2"})},
      {a({"c3", "cd0100"}), m({s("chosen_token"), "c3", s("top_k"), "cd0100", s("auxiliary_draws"), "c2"})},
      {m({s("top_k"), "01"}), err("missing field `chosen_token`")},
      {m({s("chosen_token"), "c3", s("top_k"), "ce00010000"}),
       err("invalid value: integer `65536`, expected u16")},
      {m({s("chosen_token"), "c3", s("x"), kNil}),
       err("unknown field `x`, expected one of `chosen_token`, `top_k`, `auxiliary_draws`")},
      {a({}), err("invalid length 0, expected struct LogprobSupport with 3 elements")},
  });
}

}  // namespace
