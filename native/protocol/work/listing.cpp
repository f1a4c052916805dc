// Listing one tenant's work items: a page of at most `limit` items from an
// optional cursor, narrowed by kind and by a metadata match. The params are the
// record itself (no `request` wrapper) and every key is written, nil for none.
#include "protocol/work/work.hpp"

namespace ov::protocol::work {

using namespace ov::codec;

namespace {

// String keys to lenient JSON values: a later duplicate key replaces the earlier
// value, non-finite floats become null, entries are kept in key order.
constexpr Type t_json_map{.k = K::StrMap, .sub = &t_plain_json};
constexpr Type t_opt_json_map{.k = K::Opt, .sub = &t_json_map};

constexpr Field kListFields[] = {
    {"tenant", &t_str},
    {"cursor", &t_opt_str, Presence::Optional},
    {"limit", &t_u32},
    {"kind", &t_opt_str, Presence::Optional},
    {"metadata_match", &t_opt_json_map, Presence::Optional},  // empty stays distinct from none
};

}  // namespace

constinit const Record kListWorkItems{"ListWorkItems", "Method", kListFields, kDenyUnknown};

}  // namespace ov::protocol::work
