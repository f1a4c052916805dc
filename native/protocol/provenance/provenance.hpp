// Derivations and origins that other domains carry: the coverage derivations
// of a decision record with their chains of derivation edges, the source and
// premise class of each edge, and the origin of a model policy version.
#pragma once

#include "codec/schema.hpp"

namespace ov::protocol::provenance {

// The standing of a fact as knowledge, which premises and derivation edges state:
// definition | claim | observation | proof (unit variants, written as the name).
extern const codec::Enum kFactClass;
// Tagged inside its map by `edge`: native_ontology | component_classification {component_id}.
extern const codec::Enum kEdgeSource;
// narrower, broader, source, class.
extern const codec::Record kDerivationEdge;
// required, covered_by (optional), chain.
extern const codec::Record kCoverageDerivation;
// Tagged inside its map by `origin`: base | trained {training_run_id}.
extern const codec::Enum kVersionOrigin;

// Longest derivation chain, and most coverage derivations in one list.
inline constexpr std::uint32_t kChainLimit = 16;
inline constexpr std::uint32_t kDerivationsLimit = 32;

extern const codec::Type t_fact_class;
extern const codec::Type t_edge_source;
extern const codec::Type t_derivation_edge;
extern const codec::Type t_derivation_chain;           // at most kChainLimit edges
extern const codec::Type t_coverage_derivation;
extern const codec::Type t_coverage_derivation_list;   // at most kDerivationsLimit derivations
extern const codec::Type t_version_origin;

// ---- Memory operations, explanation requests, change and freshness requests ----
// Params of operations (owner "Method"): read from a map only, unknown keys refused.

// Full | Skeleton | ExistenceOnly (unit variants, written as the name).
extern const codec::Enum kDisclosureLevel;
extern const codec::Type t_disclosure_level;

// Summary nodes and consolidation: level, child_ids, props_msgpack | episodic_ids,
// semantic_props_msgpack | level.
extern const codec::Record kCreateSummaryNode, kConsolidate, kSummariesAtLevel;
// Reinforcement, decay and eviction: node_id, now_ms, weight | node_id, now_ms, half_life_ms |
// now_ms, half_life_ms, ids | ids, threshold, delete.
extern const codec::Record kReinforce, kDecayNode, kDecayMemories, kEvictBelow;
// ids | node_id, disclosure_level (optional, left out when absent).
extern const codec::Record kExplainProvenanceByIds, kExplainBelief;
// tx_from, tx_to | id | node_ids, semantics ("grounded" when missing) |
// after_version, limit (0 when missing), policy_after (optional, written as nil when absent).
extern const codec::Record kWhatChanged, kMaterializationStatus, kResolveConflict, kFreshnessFeed;

// ---- Claims of analysis snapshots ----
// (Premise references stand in assembly/, evidence and lineage records in change/,
// returned evidence in retrieval/, claim provenance in work/, trace fidelity,
// belief points and belief slices in decision/.)

// agent | person (unit variants, written as the name).
extern const codec::Enum kClaimAuthor;
// ClaimSource: title, url (optional), record_ref (optional); the optional fields
// may be left off the sequence form and are written as nil.
// SnapshotClaim: text, author, sources (a list of ClaimSource, may be empty); all required.
extern const codec::Record kClaimSource, kSnapshotClaim;
extern const codec::Type t_claim_author, t_claim_source, t_snapshot_claim;
// The lists under "sources" and "claims": no cap of their own.
extern const codec::Type t_claim_sources, t_snapshot_claims;

}  // namespace ov::protocol::provenance
