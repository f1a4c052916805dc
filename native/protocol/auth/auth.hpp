// Authentication: the credential, session, token and multi-factor operation
// families of the identity directory, and how a request's caller was
// authenticated.
#pragma once

#include "codec/schema.hpp"

namespace ov::protocol::auth {

// The operation families, each internally tagged by "op".
extern const codec::Enum kCredentialOp, kSessionOp, kTokenOp, kMfaOp;
extern const codec::Type t_credential_op, t_session_op, t_token_op, t_mfa_op;

// Session operations (declared with them; repeated here for the multi-factor operations).
extern const codec::Type t_session_touch;  // a session named by its token, with a code

// Multi-factor operations: TOTP enrolment, recovery codes, WebAuthn credentials.
extern const codec::Record kTotpEnroll, kRecoveryCodesSet, kWebauthnCredential, kWebauthnUse;
extern const codec::Type t_totp_enroll, t_recovery_codes_set, t_webauthn_credential, t_webauthn_use;

// Token operations: one-time and password-reset tokens, API keys.
extern const codec::Enum kOneTimeTokenPurpose;
extern const codec::Record kOneTimeTokenIssue, kTokenRedeem, kPasswordResetIssue, kApiKeyIssue, kApiKeyUse;
extern const codec::Type t_one_time_token_purpose, t_one_time_token_issue, t_token_redeem,
    t_password_reset_issue, t_api_key_issue, t_api_key_use;

}  // namespace ov::protocol::auth
