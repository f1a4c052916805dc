// Parameters of the change, materialisation, conflict and freshness requests:
// what changed between two transaction positions, the state of one
// materialisation, how conflicting nodes are resolved, and the freshness feed
// after a version. (`StaleMaterializations` carries no parameters.)
//
// Every record is read from a map only and refuses unknown keys. Nothing relates
// two fields: `tx_from` may exceed `tx_to`, a `limit` of 0 is kept. Texts are
// carried as given, and `semantics` is free text, not a vocabulary. Every field
// is written, defaults included, an absent `policy_after` as nil.
#include "protocol/provenance/provenance.hpp"

namespace ov::protocol::provenance {

using namespace ov::codec;

namespace {

constexpr std::uint8_t kParams = kDenyUnknown;  // a map only, unknown keys refused

constexpr Field kWhatChangedFields[] = {
    {"tx_from", &t_u64},
    {"tx_to", &t_u64},
};
constexpr Field kMaterializationStatusFields[] = {{"id", &t_str}};
// A missing `semantics` is "grounded"; nil is refused like any other non-text.
constexpr Field kResolveConflictFields[] = {
    {"node_ids", &t_str_list},
    {.name = "semantics", .type = &t_str, .presence = Presence::Default, .preset = "\xa8" "grounded"},
};
constexpr Field kFreshnessFeedFields[] = {
    {"after_version", &t_u64},
    {"limit", &t_u32, Presence::Default},           // 0 when missing; nil is refused
    {"policy_after", &t_opt_u64, Presence::Optional},  // nil or missing: absent
};

}  // namespace

#define OV_PARAMS(Name) constinit const Record k##Name{#Name, "Method", k##Name##Fields, kParams}

OV_PARAMS(WhatChanged);
OV_PARAMS(MaterializationStatus);
OV_PARAMS(ResolveConflict);
OV_PARAMS(FreshnessFeed);

#undef OV_PARAMS

}  // namespace ov::protocol::provenance
