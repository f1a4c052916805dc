// What one discovery run against a server reports besides the server itself:
// the authority it ran under (the tenant itself, or an OAuth grant named by its
// digest), whether the server answered (and the error when it did not), and how
// many tools, skills, prompts and resources it offered.
//
// The two enumerations are internally tagged by "authority" and "status"; a
// variant without fields ignores the other entries of its map, one with a field
// is a strict record that may also arrive as the sequence after the tag.
//
// The params of `Discover`: keywords, a query embedding and the count `k`, read
// from a map only and checked for shape alone (no length, emptiness or range
// rule). The embedding is single precision: each number is rounded to the
// nearest 32-bit float and written as float 32.
#include "protocol/knowledge/knowledge.hpp"
#include "protocol/query_lang/query_lang.hpp"

namespace ov::protocol::knowledge {

using namespace ov::codec;

namespace {

constexpr Field kOauthGrantFields[] = {{"grant_digest", &t_hex32}};
constexpr Record kOauthGrant{"OauthGrant", "DiscoveryScope", kOauthGrantFields};

constexpr Variant kScopes[] = {
    {"tenant_local", "TenantLocal", Form::Unit},
    {"oauth_grant", "OauthGrant", Form::Struct, nullptr, &kOauthGrant},
};

constexpr Field kUnreachableFields[] = {{"error", &t_str}};
constexpr Record kUnreachable{"Unreachable", "DiscoveryOutcome", kUnreachableFields};

constexpr Variant kOutcomes[] = {
    {"reachable", "Reachable", Form::Unit},
    {"unreachable", "Unreachable", Form::Struct, nullptr, &kUnreachable},
};

constexpr Field kCountsFields[] = {
    {"tools", &t_u32},
    {"skills", &t_u32},
    {"prompts", &t_u32},
    {"resources", &t_u32},
};

constexpr Field kDiscoverFields[] = {
    {"keywords", &t_str_list},
    {"query_embedding", &query_lang::t_f32_list},
    {"k", &t_usize},
};

}  // namespace

constinit const Enum kDiscoveryScope{"DiscoveryScope", Repr::Internal, "authority", {}, kScopes};
constinit const Type t_discovery_scope{.k = K::Enum, .enm = &kDiscoveryScope};
constinit const Enum kDiscoveryOutcome{"DiscoveryOutcome", Repr::Internal, "status", {}, kOutcomes};
constinit const Type t_discovery_outcome{.k = K::Enum, .enm = &kDiscoveryOutcome};
constinit const Record kDiscoveryCounts{"DiscoveryCounts", {}, kCountsFields};
constinit const Type t_discovery_counts{.k = K::Record, .rec = &kDiscoveryCounts};
constinit const Record kDiscover{"Discover", "Method", kDiscoverFields, kDenyUnknown};

}  // namespace ov::protocol::knowledge
