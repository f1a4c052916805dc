// Authentication: the credential, session, token and multi-factor operation
// families of the identity directory, and how a request's caller was
// authenticated.
#pragma once

#include "codec/schema.hpp"

namespace ov::protocol::auth {

// The operation families, each internally tagged by "op".
extern const codec::Enum kCredentialOp, kSessionOp, kTokenOp, kMfaOp;
extern const codec::Type t_credential_op, t_session_op, t_token_op, t_mfa_op;

}  // namespace ov::protocol::auth
