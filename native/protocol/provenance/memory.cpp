// Parameters of the memory operations: summary nodes at numbered levels,
// consolidation of episodic nodes, reinforcement, decay and eviction.
//
// Every record is read from a map only (never from the sequence of its values),
// refuses unknown keys and requires every key; none takes nil. Node ids are
// carried as given (any text, the empty one included); the id lists have no cap,
// may repeat an id and keep their order. The property blobs are opaque bytes,
// never decoded. Times, half-lives, weights and thresholds have no range: the
// floats may be NaN, infinite, negative or -0 and are written back bit for bit.
// `SummaryChildren` takes the node-id record that the graph operations share.
#include "protocol/provenance/provenance.hpp"

namespace ov::protocol::provenance {

using namespace ov::codec;

namespace {

constexpr std::uint8_t kParams = kDenyUnknown;  // a map only, unknown keys refused

// ---- summaries and consolidation ----
constexpr Field kCreateSummaryNodeFields[] = {
    {"level", &t_u32},
    {"child_ids", &t_str_list},
    {"props_msgpack", &t_bin},
};
constexpr Field kConsolidateFields[] = {
    {"episodic_ids", &t_str_list},
    {"semantic_props_msgpack", &t_bin},
};
constexpr Field kSummariesAtLevelFields[] = {{"level", &t_u32}};

// ---- reinforcement, decay and eviction ----
constexpr Field kReinforceFields[] = {
    {"node_id", &t_str},
    {"now_ms", &t_u64},
    {"weight", &t_f64},
};
constexpr Field kDecayNodeFields[] = {
    {"node_id", &t_str},
    {"now_ms", &t_u64},
    {"half_life_ms", &t_u64},
};
constexpr Field kDecayMemoriesFields[] = {
    {"now_ms", &t_u64},
    {"half_life_ms", &t_u64},
    {"ids", &t_str_list},
};
constexpr Field kEvictBelowFields[] = {
    {"ids", &t_str_list},
    {"threshold", &t_f64},
    {"delete", &t_bool},  // a boolean only: 0 and 1 are refused
};

}  // namespace

#define OV_PARAMS(Name) constinit const Record k##Name{#Name, "Method", k##Name##Fields, kParams}

OV_PARAMS(CreateSummaryNode);
OV_PARAMS(Consolidate);
OV_PARAMS(SummariesAtLevel);
OV_PARAMS(Reinforce);
OV_PARAMS(DecayNode);
OV_PARAMS(DecayMemories);
OV_PARAMS(EvictBelow);

#undef OV_PARAMS

}  // namespace ov::protocol::provenance
