// Knowledge gaps and streams: the records of a discovery run that other domains
// carry (the authority it ran under, whether the server answered, what it offered).
#pragma once

#include "codec/schema.hpp"

namespace ov::protocol::knowledge {

// DiscoveryScope: tenant_local | oauth_grant {grant_digest}, tagged by "authority".
extern const codec::Enum kDiscoveryScope;
// DiscoveryOutcome: reachable | unreachable {error}, tagged by "status".
extern const codec::Enum kDiscoveryOutcome;
// DiscoveryCounts: tools, skills, prompts, resources (u32 each).
extern const codec::Record kDiscoveryCounts;

extern const codec::Type t_discovery_scope, t_discovery_outcome, t_discovery_counts;

// ---- knowledge gaps and the discovery request ----

// The records of a gap upsert: one piece of evidence (digest, kind, reference,
// all texts) and the work that is to close the gap (kind, max_attempts).
extern const codec::Record kGapEvidenceInput, kGapWorkSpec, kGapUpsertRequest;
// GapTransitionTarget: specified | resolved | deferred (no "open").
extern const codec::Enum kGapTransitionTarget;
extern const codec::Record kGapTransitionRequest, kGapSettleRequest;
// GapStatus: open | specified | resolved | deferred.
extern const codec::Enum kGapStatus;
extern const codec::Record kGapListRequest;
extern const codec::Type t_gap_evidence_input, t_gap_work_spec, t_gap_upsert_request, t_gap_transition_target,
    t_gap_transition_request, t_gap_settle_request, t_gap_status, t_gap_list_request;

// Params of the gap operations (`request` holding the record above; `GapGet`
// takes `tenant` and `gap_id` directly) and of `Discover` (keywords, query
// embedding, k).
extern const codec::Record kGapUpsert, kGapTransition, kGapSettle, kGapGet, kGapList, kDiscover;
// ---- knowledge streams

// KnowledgeStreamFamily: graph | sql | rdf | vector | time_series | job | cross_modal, by name.
extern const codec::Enum kKnowledgeStreamFamily;
// KnowledgeStreamQuery: one record per family, tagged by "family".
extern const codec::Enum kKnowledgeStreamQuery;
// KnowledgeStreamProjection: arrow_ipc, by name.
extern const codec::Enum kKnowledgeStreamProjection;
// KnowledgeStreamCursor: a stream position (schema version, family, eight references, batch
// size, row offset, batch index, exhausted); undeclared keys skipped.
extern const codec::Record kKnowledgeStreamCursor;
// KnowledgeStreamRequest: schema_version, query, batch_size, cursor (left out when none),
// projection; undeclared keys skipped.
extern const codec::Record kKnowledgeStreamRequest;
// Params of `KnowledgeStream`: one `request`.
extern const codec::Record kKnowledgeStream;

extern const codec::Type t_knowledge_stream_family, t_knowledge_stream_query, t_knowledge_stream_projection,
    t_knowledge_stream_cursor, t_knowledge_stream_request;

}  // namespace ov::protocol::knowledge
