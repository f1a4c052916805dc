// What a delegated run left behind and how its outcome was judged: artifact
// references, the outcome evaluation with its fidelity, and the terminal outcome
// extension of a committed work item, read from hex MessagePack and written back.
#include <gtest/gtest.h>

#include <string>

#include "codec/schema.hpp"
#include "protocol/assembly/assembly.hpp"
#include "protocol/decision/decision.hpp"
#include "protocol/evolution/evolution.hpp"
#include "roundtrip.hpp"

namespace {

using ov::codec::K;
using ov::codec::Type;
using ov::test::a;
using ov::test::b;
using ov::test::Case;
using ov::test::check;
using ov::test::Entries;
using ov::test::err;
using ov::test::header;
using ov::test::m;
using ov::test::s;
namespace as = ov::protocol::assembly;
namespace dc = ov::protocol::decision;
namespace ev = ov::protocol::evolution;

// Each element of this list type is read as an OutcomeArtifactRef, so an error in any element
// fails the whole list.
const Type t_artifacts{K::List, &ev::t_outcome_artifact_ref};

// The five fields in their declared order. size_bytes is "cd0100", a MessagePack uint16 holding
// 256, so any wider integer holding 256 must write back the same bytes.
const Entries kArtifact{{{"artifact_ref", s("blob://r/1")},
                         {"digest", s("d")},
                         {"kind", s("log")},
                         {"size_bytes", "cd0100"},
                         {"classification", s("internal")}}};

// Every accepted input form writes back as the same keyed map. size_bytes takes any unsigned
// integer width up to the u64 maximum, and negative or floating values are refused.
TEST(OutcomeArtifactRef, Records) {
  // The keyed map is the one written form, so it is the expected output for the sequence,
  // by-index, reordered and byte-keyed inputs alike.
  const std::string written = kArtifact.map();
  // Same five entries in another key order; reading must not depend on key order.
  const std::string reordered = m({s("kind"), s("log"), s("size_bytes"), "cd0100", s("digest"), s("d"),
                                   s("classification"), s("internal"), s("artifact_ref"), s("blob://r/1")});
  // A four-element sequence is reported against the struct, while a six-element one is reported as
  // a sequence overrun. With both digest and kind missing, only digest is named, the earlier of
  // the two in declared order. The int64 "d3…0100" holds 256, so it writes back as the uint16
  // form.
  const Case cases[] = {
      {written, written},
      {kArtifact.seq(), written},
      {kArtifact.by_index(), written},
      {reordered, written},
      {kArtifact.keyed("digest", b("digest")), written},
      // texts are carried as given: any digest, an empty kind
      {kArtifact.with("digest", s("ABC")).with("kind", s("")).map(),
       kArtifact.with("digest", s("ABC")).with("kind", "a0").map()},
      {kArtifact.with("size_bytes", "00").map(), kArtifact.with("size_bytes", "00").map()},
      {kArtifact.with("size_bytes", "cfffffffffffffffff").map(),
       kArtifact.with("size_bytes", "cfffffffffffffffff").map()},
      {kArtifact.with("size_bytes", "d30000000000000100").map(), written},
      {kArtifact.with("size_bytes", "ff").map(), err("invalid value: integer `-1`, expected u64")},
      {kArtifact.with("size_bytes", "cb3ff8000000000000").map(),
       err("invalid type: floating point `1.5`, expected u64")},
      {kArtifact.with("kind", "c401ff").map(), err("invalid value: byte array, expected a string")},
      {kArtifact.with("kind", "c3").map(), err("invalid type: boolean `true`, expected a string")},
      {kArtifact.with("sha256", s("x")).map(), err("unknown field `sha256`, expected " + kArtifact.names())},
      {kArtifact.without("digest").without("kind").map(), err("missing field `digest`")},
      {header(false, 4) + kArtifact.values(4),
       err("invalid length 4, expected struct OutcomeArtifactRef with 5 elements")},
      {kArtifact.seq_plus("c0", 1), err("invalid length 6, expected 5 elements in sequence")},
      {kArtifact.keyed("classification", "05"), err("invalid value: integer `5`, expected field index 0 <= i < 5")},
      {kArtifact.keyed("classification", "c0"), err("invalid type: unit value, expected field identifier")},
      {m({s("digest"), s("d"), s("digest"), s("d")}), err("duplicate field `digest`")},
      // entries in map order: a value error before a later key error
      {m({s("digest"), "01", s("sha256"), s("x")}), err("invalid type: integer `1`, expected a string")},
      {s("ref"), err("invalid type: string \"ref\", expected struct OutcomeArtifactRef")},
  };
  // All cases run against the single-record type.
  check(ev::t_outcome_artifact_ref, cases);
  // Each list element may be in any accepted record form and is written back as the keyed map.
  // Elements are read in order, so the second element's missing kind is reported and the third
  // element's -1 size is never reached.
  check(t_artifacts, {
      {"90", "90"},
      {a({kArtifact.seq(), reordered}), a({written, written})},
      {"80", err("invalid type: map, expected a sequence")},
      {"c0", err("invalid type: unit value, expected a sequence")},
      {a({written, kArtifact.without("kind").map(), kArtifact.with("size_bytes", "ff").map()}),
       err("missing field `kind`")},
  });
}

// The seven evaluation fields; success is given as true ("c3").
const Entries kEvaluation{{{"evaluation_id", s("e1")},
                           {"class", s("observation")},
                           {"producer", s("p")},
                           {"selected_agent", s("a1")},
                           {"lease_holder", s("l1")},
                           {"fidelity", s("full_step")},
                           {"success", "c3"}}};
// The expected-list text for an unknown fidelity. The names are in variant-index order, which the
// loop at the end of the test relies on.
const std::string kFidelities =
    "one of `full_step`, `tool_calls`, `final_output`, `trace_incomplete`, `outcome_uncertain`, `cancelled`";

// Records with an optional success field, and the several forms a fidelity variant may take.
TEST(OutcomeEvaluation, RecordAndFidelity) {
  const std::string written = kEvaluation.map();
  // success written as nil. An absent success key and a six-element sequence both produce this, so
  // success is the one field that may be left out, and only from the end of the sequence form.
  const std::string unknown = kEvaluation.with("success", "c0").map();
  // Builds the evaluation with only the fidelity replaced.
  const auto fidelity = [](const std::string& value) { return kEvaluation.with("fidelity", value).map(); };
  // class is a variant too: a one-entry map keyed by index 2 is written as "claim". A fidelity
  // index is accepted as uint8 or uint64, so "cf…03" gives trace_incomplete, but an int8 "d005" is
  // refused. An empty map counts as the unit value. A bare byte string is refused, although a
  // byte-string map key works.
  const Case cases[] = {
      {written, written},
      {kEvaluation.seq(), written},
      {kEvaluation.by_index(), written},
      {kEvaluation.without("success").map(), unknown},
      {header(false, 6) + kEvaluation.values(6), unknown},
      {header(false, 5) + kEvaluation.values(5),
       err("invalid length 5, expected struct OutcomeEvaluation with 7 elements")},
      {kEvaluation.seq_plus("c0", 1), err("invalid length 8, expected 7 elements in sequence")},
      {kEvaluation.with("success", "01").map(), err("invalid type: integer `1`, expected a boolean")},
      // no rule across fields: a cancelled run may be a success; empty texts are texts
      {fidelity(s("cancelled")), fidelity(s("cancelled"))},
      {kEvaluation.with("evaluation_id", "a0").with("producer", b("")).map(),
       kEvaluation.with("evaluation_id", "a0").with("producer", "a0").map()},
      {kEvaluation.with("producer", "07").map(), err("invalid type: integer `7`, expected a string")},
      {kEvaluation.with("class", m({"02", "c0"})).map(), kEvaluation.with("class", s("claim")).map()},
      // the fidelity: a name, or a one-entry map keyed by the name or the index
      {fidelity("b0" + ov::test::compact_hex("trace_incomplete")), fidelity(s("trace_incomplete"))},
      {fidelity(m({"05", "c0"})), fidelity(s("cancelled"))},
      {fidelity(m({"cf0000000000000003", "80"})), fidelity(s("trace_incomplete"))},
      {fidelity(m({b("tool_calls"), "c0"})), fidelity(s("tool_calls"))},
      {fidelity(m({"06", "c0"})), err("invalid value: integer `6`, expected variant index 0 <= i < 6")},
      {fidelity(m({"d005", "c0"})), err("invalid type: integer `5`, expected variant identifier")},
      {fidelity(m({s("cancelled"), "01"})), err("invalid type: integer `1`, expected unit")},
      {fidelity(s("partial")), err("unknown variant `partial`, expected " + kFidelities)},
      {fidelity(b("cancelled")), err("invalid type: byte array, expected string or map")},
      {fidelity("05"), err("invalid type: integer `5`, expected string or map")},
      {fidelity(m({s("cancelled"), "c0", s("full_step"), "c0"})),
       err("invalid value: map, expected map with a single key")},
      {kEvaluation.without("fidelity").without("producer").map(), err("missing field `producer`")},
      {kEvaluation.with("record_id", s("r")).map(), err("unknown field `record_id`, expected " + kEvaluation.names())},
      {kEvaluation.keyed("success", "07"), err("invalid value: integer `7`, expected field index 0 <= i < 7")},
      {s("e"), err("invalid type: string \"e\", expected struct OutcomeEvaluation")},
  };
  // The evaluation cases are run against the type from the decision namespace.
  check(dc::t_outcome_evaluation, cases);
  // each fidelity is written by its name
  const char* names[] = {"full_step", "tool_calls", "final_output", "trace_incomplete", "outcome_uncertain",
                         "cancelled"};
  // For each k from 0 to 5, the key "0"+k is a positive fixint, and the map {k: nil} must write
  // back as names[k]. Building the key this way only works for k up to 9.
  for (int k = 0; k < 6; ++k)
    check(as::t_outcome_fidelity, {{m({std::string("0") + char('0' + k), "c0"}), s(names[k])}});
}

// A least bundle and run event (every reference none).
const Entries kBundle{{{"schema_version", "01"}, {"delegation_id", s("d")}, {"delegator_id", s("p")},
                       {"selected_agent_id", s("a")}, {"executor_lease_actor", s("x")}, {"outcome", s("o")},
                       {"work_item_id", s("i")}, {"fence_token", "03"}, {"run_id", s("r")},
                       {"artifacts", "90"}, {"trace_ref", s("tr")}, {"tool_call_refs", "90"},
                       {"outcome_ref", s("or")}, {"capability_digest", s("c")}, {"catalog_digest", s("g")},
                       {"policy_digest", s("pd")}, {"model_digest", s("md")}, {"event_sequence", "04"},
                       {"completeness", s("complete")}, {"missing_refs", "90"}, {"outbox_id", s("ob")},
                       {"langfuse_observation_refs", "90"}}};
// The run event shares most of the bundle's fields but lists them in a different key order. Its
// completeness is "degraded", where the bundle's is "complete".
const Entries kEvent{{{"schema_version", "01"}, {"delegation_id", s("d")}, {"delegator_id", s("p")},
                      {"selected_agent_id", s("a")}, {"executor_lease_actor", s("x")}, {"outcome", s("o")},
                      {"work_item_id", s("i")}, {"run_id", s("r")}, {"fence_token", "03"}, {"outbox_id", s("ob")},
                      {"capability_digest", s("c")}, {"catalog_digest", s("g")}, {"policy_digest", s("pd")},
                      {"model_digest", s("md")}, {"event_sequence", "04"}, {"completeness", s("degraded")},
                      {"missing_refs", "90"}, {"kind", s("k")}, {"payload_digest", s("pg")},
                      {"timestamp_ms", "05"}, {"cursor_token", s("ct")}, {"carrier_digest", s("cd")}}};

// The extension holds a bundle, receipt nodes that may be left out, and a run event. The nested
// bundle and event records must round-trip inside it unchanged.
TEST(TerminalOutcomeExtension, Record) {
  const std::string bundle = kBundle.map();
  const std::string event = kEvent.map();
  // The written form puts receipt_nodes, as an empty list, between the bundle and the event.
  const std::string written = m({s("outcome_bundle"), bundle, s("receipt_nodes"), "90", s("run_event"), event});
  // Nests one artifact in the bundle to show that a record three levels deep is carried through
  // unchanged.
  const std::string with_artifact =
      m({s("outcome_bundle"), kBundle.with("artifacts", a({kArtifact.map()})).map(), s("receipt_nodes"), "90",
         s("run_event"), event});
  // Keys may be the names or the indexes 0 to 2 in any order. A one-element sequence reports
  // length 2, not 1, because the missing receipt nodes are filled in and counted before the run
  // event is found missing. A two-element sequence reports the same length.
  const Case cases[] = {
      {written, written},
      {with_artifact, with_artifact},
      // receipt nodes: empty when the key is absent, never when nil or not a sequence
      {m({s("run_event"), event, s("outcome_bundle"), bundle}), written},
      {m({"02", event, "00", bundle, "01", "90"}), written},
      {a({bundle, "90", event}), written},
      {m({s("outcome_bundle"), bundle, s("receipt_nodes"), "c0", s("run_event"), event}),
       err("invalid type: unit value, expected a sequence")},
      {m({s("outcome_bundle"), bundle, s("receipt_nodes"), "80", s("run_event"), event}),
       err("invalid type: map, expected a sequence")},
      // the sequence form holds all three: the nodes default before the event is missed
      {"90", err("invalid length 0, expected struct TerminalOutcomeExtension with 3 elements")},
      {a({bundle}), err("invalid length 2, expected struct TerminalOutcomeExtension with 3 elements")},
      {a({bundle, "90"}), err("invalid length 2, expected struct TerminalOutcomeExtension with 3 elements")},
      {a({bundle, "90", event, "c0"}), err("invalid length 4, expected 3 elements in sequence")},
      {m({s("receipt_nodes"), "90"}), err("missing field `outcome_bundle`")},
      {m({s("outcome_bundle"), bundle}), err("missing field `run_event`")},
      {m({s("outcome"), "c0"}),
       err("unknown field `outcome`, expected one of `outcome_bundle`, `receipt_nodes`, `run_event`")},
      {m({"03", "c0"}), err("invalid value: integer `3`, expected field index 0 <= i < 3")},
      {m({s("receipt_nodes"), "90", s("receipt_nodes"), "90"}), err("duplicate field `receipt_nodes`")},
      {"c3", err("invalid type: boolean `true`, expected struct TerminalOutcomeExtension")},
  };
  // Checks all the cases against the terminal outcome extension type.
  check(ev::t_terminal_outcome_extension, cases);
}

}  // namespace
