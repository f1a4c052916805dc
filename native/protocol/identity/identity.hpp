// The identity directory: the `Identity` operation with its eight operation
// families and the identity stamp, and the agent identity operations
// `RegisterIdentity` and `GetIdentity`.
#pragma once

#include "codec/schema.hpp"

namespace ov::protocol::identity {

// The operation families of this folder, each internally tagged by "op".
extern const codec::Enum kConfigOp, kUserOp, kAccessOp, kIdpOp;
extern const codec::Type t_config_op, t_user_op, t_access_op, t_idp_op;

// IdentityOp: internally tagged by "family", each family's operation in the same map.
extern const codec::Enum kIdentityOp;
extern const codec::Type t_identity_op;
extern const codec::Record kIdentity;  // params of `Identity`: op, stamp (left out when absent)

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
