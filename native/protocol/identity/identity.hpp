// The identity directory: the `Identity` operation with its eight operation
// families and the identity stamp, and the agent identity operations
// `RegisterIdentity` and `GetIdentity`.
#pragma once

#include "codec/schema.hpp"

namespace ov::protocol::identity {

// The operation families of this folder, each internally tagged by "op".
extern const codec::Enum kConfigOp, kUserOp, kAccessOp, kIdpOp;
extern const codec::Type t_config_op, t_user_op, t_access_op, t_idp_op;

}  // namespace ov::protocol::identity
