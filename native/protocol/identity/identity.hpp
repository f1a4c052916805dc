// The identity directory: the `Identity` operation with its eight operation
// families and the identity stamp, and the agent identity operations
// `RegisterIdentity` and `GetIdentity`.
#pragma once

#include "codec/schema.hpp"

namespace ov::protocol::identity {

// The operation families of this folder, each internally tagged by "op".
extern const codec::Enum kConfigOp, kUserOp, kAccessOp, kIdpOp;
extern const codec::Type t_config_op, t_user_op, t_access_op, t_idp_op;

// The user family's payloads and enumerations.
extern const codec::Enum kPrincipalKind, kUserStatus;  // "human", "service"; the five user statuses
extern const codec::Type t_principal_kind, t_user_status;
extern const codec::Record kCreateUserRequest;  // username, kind, principal_id, display_name, email,
                                                // roles, groups, password, must_change
extern const codec::Record kUserUpdate;         // principal_id, username, display_name, email
extern const codec::Record kUserStatusChange;   // principal_id, status
extern const codec::Type t_create_user_request, t_user_update, t_user_status_change;

// The access family's payloads and enumeration (role definitions are those of access control).
extern const codec::Enum kChangeKind;  // "add", "remove"
extern const codec::Type t_change_kind;
extern const codec::Record kGroupUpsert;            // group_id, name, roles, mfa_required
extern const codec::Record kGroupMembershipChange;  // group_id, principal_id, change
extern const codec::Record kUserRoleChange;         // principal_id, role_id, change
extern const codec::Type t_group_upsert, t_group_membership_change, t_user_role_change;

// IdentityOp: internally tagged by "family", each family's operation in the same map.
extern const codec::Enum kIdentityOp;
extern const codec::Type t_identity_op;
extern const codec::Record kIdentity;  // params of `Identity`: op, stamp (left out when absent)

// ---- directory configuration and identity providers (config_ops.cpp, idp_ops.cpp,
// idp_config.cpp, provisioning.cpp)

// Plain enumerations written by name: DirectoryMode "none", "local", "external";
// RegistrationPolicy "open", "invite", "admin_only", "disabled"; IdpKind "oidc",
// "saml", "ldap", "scim"; JitPolicy "deny", "create", "link_by_verified_email".
extern const codec::Enum kDirectoryMode, kRegistrationPolicy, kIdpKind, kJitPolicy;
extern const codec::Type t_directory_mode, t_registration_policy, t_idp_kind, t_jit_policy;
// Payloads of the configuration operations.
extern const codec::Record kInitializeRequest, kPolicyUpdate;
extern const codec::Type t_initialize_request, t_policy_update;
// Payloads of the identity-provider operations. LinkRequest also travels as the
// `link` of a one-time token redemption.
extern const codec::Record kIdpConfig, kLinkRequest, kProvisionSubject, kProvisionedQuery,
    kDirectoryGroup, kDirectoryGroupRef, kDirectoryGroupQuery;
extern const codec::Type t_idp_config, t_link_request, t_provision_subject, t_provisioned_query,
    t_directory_group, t_directory_group_ref, t_directory_group_query;

// The stamp of an `Identity` request: actor, minted_principal_id, password_hash,
// password_check, token_hashes, sealed_secret, totp_step, engine_loopback.
extern const codec::Record kIdentityStamp, kIdentityActor, kPasswordCheck;
extern const codec::Type t_identity_stamp, t_identity_actor, t_password_check;

// Agent identities: params of `RegisterIdentity` (agent_id, role, teams,
// signature, roles) and `GetIdentity` (agent_id); AgentRole is
// System | Manager {subordinates} | Agent.
extern const codec::Enum kAgentRole;
extern const codec::Type t_agent_role;
extern const codec::Record kRegisterIdentity, kGetIdentity;

}  // namespace ov::protocol::identity
