// The `FleetCatalog` operation: record a discovery run, set or clear a
// component's override, list the catalog or look entries up. The operation is
// tagged by "op" inside its own map (wherever the tag stands) or by the first
// element of its sequence, and holds its payload under "request" alone, so the
// key "op" stands at two levels of the params: {"op": {"op": ..., "request": ...}}.
#include "protocol/connector/fleet.hpp"

namespace ov::protocol::connector {

using namespace ov::codec;

namespace {

constexpr Field kRecordDiscoveryOp[] = {{"request", &t_fleet_discovery_record_request}};
constexpr Field kSetOverrideOp[] = {{"request", &t_fleet_override_set_request}};
constexpr Field kClearOverrideOp[] = {{"request", &t_fleet_override_clear_request}};
constexpr Field kListOp[] = {{"request", &t_fleet_catalog_list_request}};
constexpr Field kLookupOp[] = {{"request", &t_fleet_catalog_lookup_request}};

constexpr Record kRecordDiscovery{"RecordDiscovery", "FleetCatalogOp", kRecordDiscoveryOp};
constexpr Record kSetOverride{"SetOverride", "FleetCatalogOp", kSetOverrideOp};
constexpr Record kClearOverride{"ClearOverride", "FleetCatalogOp", kClearOverrideOp};
constexpr Record kList{"List", "FleetCatalogOp", kListOp};
constexpr Record kLookup{"Lookup", "FleetCatalogOp", kLookupOp};

constexpr Variant kOps[] = {
    {"record_discovery", "RecordDiscovery", Form::Struct, nullptr, &kRecordDiscovery},
    {"set_override", "SetOverride", Form::Struct, nullptr, &kSetOverride},
    {"clear_override", "ClearOverride", Form::Struct, nullptr, &kClearOverride},
    {"list", "List", Form::Struct, nullptr, &kList},
    {"lookup", "Lookup", Form::Struct, nullptr, &kLookup},
};

}  // namespace

constinit const Enum kFleetCatalogOp{"FleetCatalogOp", Repr::Internal, "op", {}, kOps};
constinit const Type t_fleet_catalog_op{.k = K::Enum, .enm = &kFleetCatalogOp};

namespace {
constexpr Field kParamsFields[] = {{"op", &t_fleet_catalog_op}};
}  // namespace

// A map only, unknown keys refused.
constinit const Record kFleetCatalog{"FleetCatalog", "Method", kParamsFields, kDenyUnknown};

}  // namespace ov::protocol::connector
