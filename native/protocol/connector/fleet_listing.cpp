// Reading the fleet catalog: a page of the entries of one kind (with an
// optional query, the grants the caller holds, a page size and the cursor where
// the previous page ended), or the entries named by their ids.
//
// Grant digests are at most 64, ids at most 256: the count is checked before
// any element is read. Lists keep their order and repeats.
#include "protocol/connector/fleet.hpp"

namespace ov::protocol::connector {

using namespace ov::codec;

namespace {

constexpr Variant kKinds[] = {{"discoveries"}, {"tools"}, {"prompts"}, {"resources"}, {"skills"}};

constexpr Field kCursorFields[] = {
    {"after_name", &t_str},
    {"after_id", &t_str},
    {"snapshot_digest", &t_hex32},
};

}  // namespace

constinit const Enum kFleetCatalogKind{"FleetCatalogKind", Repr::External, {}, {}, kKinds};
constinit const Type t_fleet_catalog_kind{.k = K::Enum, .enm = &kFleetCatalogKind};
constinit const Record kFleetCatalogCursor{"FleetCatalogCursor", {}, kCursorFields};
constinit const Type t_fleet_catalog_cursor{.k = K::Record, .rec = &kFleetCatalogCursor};

namespace {

constexpr Type t_grant_digests{.k = K::List, .sub = &t_hex32, .n = 64};
constexpr Type t_ids{.k = K::List, .sub = &t_str, .n = 256};
constexpr Type t_opt_u16{K::Opt, &t_u16};
constexpr Type t_opt_cursor{K::Opt, &t_fleet_catalog_cursor};

// Everything but the kind may be left out, also off the end of the sequence
// form: no query, no grants (an empty list; nil is refused), no limit, no cursor.
constexpr Field kListFields[] = {
    {"kind", &t_fleet_catalog_kind},
    {"query", &t_opt_str, Presence::Default},
    {"grant_digests", &t_grant_digests, Presence::Default},
    {"limit", &t_opt_u16, Presence::Default},
    {"cursor", &t_opt_cursor, Presence::Default},
};
constexpr Field kLookupFields[] = {
    {"ids", &t_ids},
    {"grant_digests", &t_grant_digests, Presence::Default},
};

}  // namespace

constinit const Record kFleetCatalogListRequest{"FleetCatalogListRequest", {}, kListFields};
constinit const Type t_fleet_catalog_list_request{.k = K::Record, .rec = &kFleetCatalogListRequest};
constinit const Record kFleetCatalogLookupRequest{"FleetCatalogLookupRequest", {}, kLookupFields};
constinit const Type t_fleet_catalog_lookup_request{.k = K::Record, .rec = &kFleetCatalogLookupRequest};

}  // namespace ov::protocol::connector
