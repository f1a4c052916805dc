// The `ConnectorPack` operation and its payloads.
//
// `ConnectorPackOp` is tagged by "op" inside its own map (wherever the tag
// stands) or by the first element of its sequence; the payload stands under
// "request" alone, so the canonical operation is {"op": name, "request": {...}}
// and the params read {"op": {"op": name, "request": {...}}}. The four catalog
// queries carry the same payload and differ only in their name.
//
// Every record is strict (unknown keys refused) and may also arrive as the
// sequence of its values. Connectors are canonical identifiers ("resource id",
// at most 1024 bytes); digests are 32 bytes in lowercase hex. The optional
// values (the import's expected head, the expected catalog generation) may be
// left out, also off the end of a sequence, and are always written, nil when
// none. Revisions, generations and epochs are the caller's view, carried as
// given: whoever executes the operation compares them.
#include "protocol/connector/connector.hpp"

#include "protocol/agent_library/agent_library.hpp"
#include "protocol/component/component.hpp"

namespace ov::protocol::connector {

using namespace ov::codec;

namespace {

constexpr Type t_resource_id{.k = K::Id, .n = 1024, .label = "resource id"};
constexpr const Type& t_context = agent_library::t_agent_library_mutation_context;

// ---- the pack index

constexpr Field kSnapshotBindingFields[] = {
    {"configuration_revision", &t_u64},
    {"catalog_generation", &t_u64},
    {"snapshot_digest", &t_hex32},
    {"child_connection_generation", &t_u64},
    {"authorization_scope_digest", &t_hex32},
};

}  // namespace

constinit const Record kMcpCatalogSnapshotBinding{"McpCatalogSnapshotBinding", {}, kSnapshotBindingFields};
constinit const Type t_mcp_catalog_snapshot_binding{.k = K::Record, .rec = &kMcpCatalogSnapshotBinding};

namespace {

// The entry count is checked before any entry is read.
constexpr Type t_pack_entries{K::List, &component::t_pack_entry, 1024};

constexpr Field kIndexFields[] = {
    {"schema_version", &t_u16},
    {"connector", &t_resource_id},
    {"server", &component::t_pack_entry},
    {"server_package_version", &t_str},
    {"archive", &component::t_pack_archive_ref},
    {"entries", &t_pack_entries},
    {"producer", &component::t_pack_producer},
    {"catalog", &t_mcp_catalog_snapshot_binding},
    {"pack_digest", &t_hex32},
};

}  // namespace

constinit const Record kConnectorPackIndex{"ConnectorPackIndex", {}, kIndexFields};
constinit const Type t_connector_pack_index{.k = K::Record, .rec = &kConnectorPackIndex};

// ---- payloads

namespace {

constexpr Type t_opt_head{K::Opt, &component::t_pack_head_ref};
constexpr Type t_uris{K::List, &t_str, 1024};

constexpr Field kStatusFields[] = {
    {"tenant_id", &t_str},
    {"connector", &t_resource_id},
};
constexpr Field kImportFields[] = {
    {"context", &t_context},
    {"index", &t_connector_pack_index},
    {"expected_head", &t_opt_head, Presence::Default},
    {"allow_mass_withdrawal", &t_bool, Presence::Default},
};
constexpr Field kBindFields[] = {
    {"context", &t_context},
    {"connector", &t_resource_id},
    {"importer", &t_str},
};
// Unbind and reproject share their fields but stay types of their own.
constexpr Field kConnectorFields[] = {
    {"context", &t_context},
    {"connector", &t_resource_id},
};
constexpr Field kRetireFields[] = {
    {"context", &t_context},
    {"connector", &t_resource_id},
    {"uris", &t_uris},
};
constexpr Field kReconcileFields[] = {
    {"context", &t_context},
};
constexpr Field kCatalogReconcileFields[] = {
    {"context", &t_context},
    {"server_name", &t_str},
    {"component_id", &t_str},
    {"component_revision", &t_u64},
    {"component_digest", &t_hex32},
    {"registry_revision", &t_u64},
    {"registry_digest", &t_hex32},
    {"registration_config_digest", &t_hex32},
    {"four_family_digest", &t_hex32},
    {"child_id", &t_str},
    {"discovery_tenant", &t_str},
    {"local_catalog_epoch", &t_u64},
    {"child_connection_generation", &t_u64},
    {"expected_catalog_generation", &t_opt_u64, Presence::Default},
};
constexpr Field kAttestFields[] = {
    {"context", &t_context},
    {"connector", &t_resource_id},
    {"server_name", &t_str},
    {"server_entry_digest", &t_hex32},
    {"registry_revision", &t_u64},
    {"registry_digest", &t_hex32},
    {"registration_config_digest", &t_hex32},
    {"four_family_digest", &t_hex32},
    {"expected_catalog_generation", &t_opt_u64, Presence::Default},
};
constexpr Field kAuthorityStatusFields[] = {
    {"tenant_id", &t_str},
    {"server_name", &t_str},
};

}  // namespace

constinit const Record kConnectorPackStatusRequest{"ConnectorPackStatusRequest", {}, kStatusFields};
constinit const Record kConnectorPackImportRequest{"ConnectorPackImportRequest", {}, kImportFields};
constinit const Record kConnectorPackBindRequest{"ConnectorPackBindRequest", {}, kBindFields};
constinit const Record kConnectorPackUnbindRequest{"ConnectorPackUnbindRequest", {}, kConnectorFields};
constinit const Record kConnectorPackRetireRequest{"ConnectorPackRetireRequest", {}, kRetireFields};
constinit const Record kConnectorPackReprojectRequest{"ConnectorPackReprojectRequest", {}, kConnectorFields};
constinit const Record kConnectorPackReconcileRequest{"ConnectorPackReconcileRequest", {}, kReconcileFields};
constinit const Record kMcpCatalogReconcileRequest{"McpCatalogReconcileRequest", {}, kCatalogReconcileFields};
constinit const Record kMcpSelfServedCatalogAttestRequest{"McpSelfServedCatalogAttestRequest", {}, kAttestFields};
constinit const Record kMcpCatalogAuthorityStatusRequest{"McpCatalogAuthorityStatusRequest", {},
                                                         kAuthorityStatusFields};

// ---- the operation

namespace {

constexpr Type t_status{.k = K::Record, .rec = &kConnectorPackStatusRequest};
constexpr Type t_import{.k = K::Record, .rec = &kConnectorPackImportRequest};
constexpr Type t_bind{.k = K::Record, .rec = &kConnectorPackBindRequest};
constexpr Type t_unbind{.k = K::Record, .rec = &kConnectorPackUnbindRequest};
constexpr Type t_retire{.k = K::Record, .rec = &kConnectorPackRetireRequest};
constexpr Type t_reproject{.k = K::Record, .rec = &kConnectorPackReprojectRequest};
constexpr Type t_reconcile{.k = K::Record, .rec = &kConnectorPackReconcileRequest};
constexpr Type t_catalog_reconcile{.k = K::Record, .rec = &kMcpCatalogReconcileRequest};
constexpr Type t_attest{.k = K::Record, .rec = &kMcpSelfServedCatalogAttestRequest};
constexpr Type t_authority_status{.k = K::Record, .rec = &kMcpCatalogAuthorityStatusRequest};

constexpr Field kStatusOp[] = {{"request", &t_status}};
constexpr Field kImportOp[] = {{"request", &t_import}};
constexpr Field kBindOp[] = {{"request", &t_bind}};
constexpr Field kUnbindOp[] = {{"request", &t_unbind}};
constexpr Field kRetireOp[] = {{"request", &t_retire}};
constexpr Field kReprojectOp[] = {{"request", &t_reproject}};
constexpr Field kReconcileOp[] = {{"request", &t_reconcile}};
constexpr Field kCatalogReconcileOp[] = {{"request", &t_catalog_reconcile}};
constexpr Field kAttestOp[] = {{"request", &t_attest}};
constexpr Field kAuthorityStatusOp[] = {{"request", &t_authority_status}};

constexpr Record kStatus{"Status", "ConnectorPackOp", kStatusOp};
constexpr Record kImport{"Import", "ConnectorPackOp", kImportOp};
constexpr Record kBind{"Bind", "ConnectorPackOp", kBindOp};
constexpr Record kUnbind{"Unbind", "ConnectorPackOp", kUnbindOp};
constexpr Record kRetire{"Retire", "ConnectorPackOp", kRetireOp};
constexpr Record kReproject{"Reproject", "ConnectorPackOp", kReprojectOp};
constexpr Record kReconcileBodies{"ReconcileBodies", "ConnectorPackOp", kReconcileOp};
constexpr Record kReconcileCatalog{"ReconcileCatalog", "ConnectorPackOp", kCatalogReconcileOp};
constexpr Record kAttestSelfServedCatalog{"AttestSelfServedCatalog", "ConnectorPackOp", kAttestOp};
constexpr Record kCatalogAuthorityStatus{"CatalogAuthorityStatus", "ConnectorPackOp", kAuthorityStatusOp};
constexpr Record kCatalogOwnerPrincipal{"CatalogOwnerPrincipal", "ConnectorPackOp", kAuthorityStatusOp};
constexpr Record kCatalogBindingStatus{"CatalogBindingStatus", "ConnectorPackOp", kAuthorityStatusOp};
constexpr Record kCatalogRequestOwnerPrincipal{"CatalogRequestOwnerPrincipal", "ConnectorPackOp",
                                               kAuthorityStatusOp};

constexpr Variant kOps[] = {
    {"status", "Status", Form::Struct, nullptr, &kStatus},
    {"import", "Import", Form::Struct, nullptr, &kImport},
    {"bind", "Bind", Form::Struct, nullptr, &kBind},
    {"unbind", "Unbind", Form::Struct, nullptr, &kUnbind},
    {"retire", "Retire", Form::Struct, nullptr, &kRetire},
    {"reproject", "Reproject", Form::Struct, nullptr, &kReproject},
    {"reconcile_bodies", "ReconcileBodies", Form::Struct, nullptr, &kReconcileBodies},
    {"reconcile_catalog", "ReconcileCatalog", Form::Struct, nullptr, &kReconcileCatalog},
    {"attest_self_served_catalog", "AttestSelfServedCatalog", Form::Struct, nullptr, &kAttestSelfServedCatalog},
    {"catalog_authority_status", "CatalogAuthorityStatus", Form::Struct, nullptr, &kCatalogAuthorityStatus},
    {"catalog_owner_principal", "CatalogOwnerPrincipal", Form::Struct, nullptr, &kCatalogOwnerPrincipal},
    {"catalog_binding_status", "CatalogBindingStatus", Form::Struct, nullptr, &kCatalogBindingStatus},
    {"catalog_request_owner_principal", "CatalogRequestOwnerPrincipal", Form::Struct, nullptr,
     &kCatalogRequestOwnerPrincipal},
};

}  // namespace

constinit const Enum kConnectorPackOp{"ConnectorPackOp", Repr::Internal, "op", {}, kOps};
constinit const Type t_connector_pack_op{.k = K::Enum, .enm = &kConnectorPackOp};

namespace {
constexpr Field kParamsFields[] = {{"op", &t_connector_pack_op}};
}  // namespace

constinit const Record kConnectorPack{"ConnectorPack", "Method", kParamsFields, kDenyUnknown};

}  // namespace ov::protocol::connector
