// Parameters of the explanation requests that name nodes: the provenance of a
// list of nodes, and the belief held about one node with how much of it may be
// disclosed. (The provenance of a query plan, the belief status and the
// evidence of a node take the plan and node-id records of their own domains.)
//
// Both records are read from a map only and refuse unknown keys. Node ids are
// carried as given; the id list has no cap, may repeat an id and keeps its order.
#include "protocol/provenance/provenance.hpp"

namespace ov::protocol::provenance {

using namespace ov::codec;

namespace {

constexpr std::uint8_t kParams = kDenyUnknown;  // a map only, unknown keys refused

constexpr Variant kDisclosureLevels[] = {
    {"Full"},
    {"Skeleton"},
    {"ExistenceOnly"},
};

constexpr Field kExplainProvenanceByIdsFields[] = {{"ids", &t_str_list}};

// A level given as nil, or not given, is absent and left out of the written map.
constexpr Type t_opt_disclosure_level{.k = K::Opt, .sub = &t_disclosure_level};
constexpr Field kExplainBeliefFields[] = {
    {"node_id", &t_str},
    {"disclosure_level", &t_opt_disclosure_level, Presence::Optional, Skip::IfAbsent},
};

}  // namespace

constinit const Enum kDisclosureLevel{"DisclosureLevel", Repr::External, {}, {}, kDisclosureLevels};
constinit const Type t_disclosure_level{.k = K::Enum, .enm = &kDisclosureLevel};

constinit const Record kExplainProvenanceByIds{"ExplainProvenanceByIds", "Method", kExplainProvenanceByIdsFields, kParams};
constinit const Record kExplainBelief{"ExplainBelief", "Method", kExplainBeliefFields, kParams};

}  // namespace ov::protocol::provenance
