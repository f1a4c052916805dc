// Access control requests and the records other domains embed: the authority
// context of an authorised request, the grants and roles of role-based access
// control, the access check and role administration operations, and temporary
// elevations. The operation envelope of a mutation batch carries the authority
// context as `authority`; the identity directory's role upsert carries a
// `RoleUpsert`.
#pragma once

#include "codec/schema.hpp"

namespace ov::protocol::access {

// Who acts, through which entry point, for which purpose and operation, within
// which scope, under which policy and for which time window.
extern const codec::Record kAuthorityScope;
extern const codec::Type t_authority_scope;    // AuthorityScope, map or 5-element sequence
extern const codec::Record kAuthorityContext;
extern const codec::Type t_authority_context;  // AuthorityContext, map or 22-element sequence

// Grants and roles.
extern const codec::Enum kGrantAction;   // Read | Write | Admin
extern const codec::Enum kGrantEffect;   // Allow | Deny
extern const codec::Enum kGrantScope;    // All | Pattern(text) | Label(text) | Graph(text)
extern const codec::Type t_grant_action;
extern const codec::Type t_grant_effect;
extern const codec::Type t_grant_scope;
extern const codec::Record kGrant;            // role, resource, action, effect; unknown keys skipped
extern const codec::Record kRole;             // name, parents; unknown keys skipped
extern const codec::Record kRoleGraphGrant;   // resource, action, effect
extern const codec::Record kRoleUpsert;       // role_id, name, description, scopes, graph_grants
extern const codec::Type t_grant;
extern const codec::Type t_role;
extern const codec::Type t_role_graph_grant;
extern const codec::Type t_role_upsert;

// Parameters of Method::CheckAccess (`agent_id`, `access`) and Method::RbacAdmin (`op`).
extern const codec::Record kCheckAccess;
extern const codec::Record kRbacAdmin;
extern const codec::Enum kRbacAdminOp;  // AddRole(Role) | RemoveRole(text) | AddGrant(Grant) | RemoveGrant(Grant) | List
extern const codec::Type t_rbac_admin_op;

// Elevation records.
extern const codec::Enum kElevationDelegation;  // direct | delegated
extern const codec::Enum kElevationStanding;    // requester | approver
extern const codec::Type t_elevation_delegation;
extern const codec::Type t_elevation_standing;
extern const codec::Record kElevationScope;     // graph, action (an AccessMode)
extern const codec::Record kElevationRequest;   // elevation_id, scopes, span_ms, justification
extern const codec::Record kElevationApproval;  // elevation_id, request_digest
extern const codec::Record kElevationRevoke;    // elevation_id
extern const codec::Record kElevationActor;     // agent_id, parties, delegation, standing
extern const codec::Type t_elevation_scope;
extern const codec::Type t_elevation_request;
extern const codec::Type t_elevation_approval;
extern const codec::Type t_elevation_revoke;
extern const codec::Type t_elevation_actor;

// Parameters of Method::RbacElevation: `op` and an optional `actor`.
extern const codec::Record kRbacElevation;
extern const codec::Enum kRbacElevationOp;  // request | approve | revoke | list, tagged by "op"
extern const codec::Type t_rbac_elevation_op;

}  // namespace ov::protocol::access
