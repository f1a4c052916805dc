// Connector packs: the `ConnectorPack` operation, which imports, binds,
// unbinds, retires, reprojects and reconciles the pack of a connector, reports
// its status, and attests or queries the catalogs of the servers a pack
// describes; with the payload records each operation carries.
#pragma once

#include "codec/schema.hpp"

namespace ov::protocol::connector {

// Parameters of Method::ConnectorPack: `op`, a ConnectorPackOp.
extern const codec::Record kConnectorPack;

// ConnectorPackOp: 13 operations tagged by "op", each carrying its payload under
// "request": status, import, bind, unbind, retire, reproject, reconcile_bodies,
// reconcile_catalog, attest_self_served_catalog, and the four catalog queries
// catalog_authority_status, catalog_owner_principal, catalog_binding_status,
// catalog_request_owner_principal, which share one payload.
extern const codec::Enum kConnectorPackOp;
extern const codec::Type t_connector_pack_op;

// The payloads. Every mutating one opens with the agent library's mutation context.
extern const codec::Record kConnectorPackStatusRequest;     // tenant_id, connector
extern const codec::Record kConnectorPackImportRequest;     // context, index, expected_head, allow_mass_withdrawal
extern const codec::Record kConnectorPackBindRequest;       // context, connector, importer
extern const codec::Record kConnectorPackUnbindRequest;     // context, connector
extern const codec::Record kConnectorPackRetireRequest;     // context, connector, uris
extern const codec::Record kConnectorPackReprojectRequest;  // context, connector
extern const codec::Record kConnectorPackReconcileRequest;  // context
extern const codec::Record kMcpCatalogReconcileRequest;        // 14 fields
extern const codec::Record kMcpSelfServedCatalogAttestRequest;  // 9 fields
extern const codec::Record kMcpCatalogAuthorityStatusRequest;  // tenant_id, server_name

// The pack index an import carries, and the catalog snapshot it is bound to.
extern const codec::Record kConnectorPackIndex;        // 9 fields, at most 1024 entries
extern const codec::Record kMcpCatalogSnapshotBinding;  // 5 fields
extern const codec::Type t_connector_pack_index;
extern const codec::Type t_mcp_catalog_snapshot_binding;

}  // namespace ov::protocol::connector
