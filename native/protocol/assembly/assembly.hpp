// Agent assembly values that other domains carry: why a candidate component
// could not take a slot.
#pragma once

#include <cstdint>

#include "codec/schema.hpp"

namespace ov::protocol::assembly {

// Violation: thirteen kinds tagged by "violation" inside the record of their
// payload fields (map), or the kind followed by the payload values (sequence).
extern const codec::Enum kViolation;
extern const codec::Type t_violation;

// The records a delegation run leaves: ReceiptNode (eleven fields, result_ref left
// out when none, properties as a bin), LangfuseObservationRef (observation_id,
// digest) and RunEvent (25 fields, three optional references left out when none).
extern const codec::Record kReceiptNode;
extern const codec::Type t_receipt_node;
extern const codec::Record kLangfuseObservationRef;
extern const codec::Type t_langfuse_observation_ref;
extern const codec::Record kRunEvent;
extern const codec::Type t_run_event;

// ---- Candidates of an assembly decision: what was known of each, the premises
// those facts rest on, and where the candidates came from.

// published | retired | withdrawn (unit variants, written as the name).
extern const codec::Enum kCandidateLifecycle;
// Tagged inside its map by `provenance`: where a premise comes from (nine origins).
extern const codec::Enum kPremiseProvenance;
// subject, fact, class, provenance.
extern const codec::Record kPremiseRef;
// Eleven required fields: identity, lifecycle, the capped lists and the facts.
extern const codec::Record kCandidateFacts;
// Tagged inside its map by `source`: agent_library {kinds, classification_under}
// | graph {plan_digest} | declared {options_digest}.
extern const codec::Enum kCandidateSourceRecord;
// level (uncovered | components | declared_cost | declared_p95_latency), weight.
extern const codec::Record kWeightedLevel;

// Most premises behind one candidate's facts, candidates in one decision, and
// levels in one objective order.
inline constexpr std::uint32_t kPremisesLimit = 32;
inline constexpr std::uint32_t kCandidatesLimit = 64;
inline constexpr std::uint32_t kWeightedLevelsLimit = 8;

extern const codec::Type t_candidate_lifecycle;
extern const codec::Type t_premise_provenance;
extern const codec::Type t_premise_ref;
extern const codec::Type t_premise_ref_list;       // at most kPremisesLimit
extern const codec::Type t_candidate_facts;
extern const codec::Type t_candidate_facts_list;   // at most kCandidatesLimit
extern const codec::Type t_candidate_source_record;
extern const codec::Type t_weighted_level;
extern const codec::Type t_weighted_level_list;    // at most kWeightedLevelsLimit

}  // namespace ov::protocol::assembly
