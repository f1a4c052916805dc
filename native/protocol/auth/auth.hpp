// Authentication: the credential, session, token and multi-factor operation
// families of the identity directory, and how a request's caller was
// authenticated.
#pragma once

#include "codec/schema.hpp"

namespace ov::protocol::auth {

// The operation families, each internally tagged by "op".
extern const codec::Enum kCredentialOp, kSessionOp, kTokenOp, kMfaOp;
extern const codec::Type t_credential_op, t_session_op, t_token_op, t_mfa_op;

// Credential and session payloads, and how a request's caller was authenticated.
extern const codec::Record kPasswordSet;          // principal_id, password, must_change (false when absent)
extern const codec::Record kPasswordChange;       // current, new
extern const codec::Record kAuthenticateRequest;  // ip_prefix left out when none, new_password "" when absent
extern const codec::Record kExternalLogin;        // claims: ordered map of text lists, always written
extern const codec::Record kSessionTouch;         // session_token, code ("" when absent)
extern const codec::Type t_password_set, t_password_change, t_authenticate_request, t_external_login;
extern const codec::Type t_session_touch;
extern const codec::Enum kAuthenticationMethod;   // workload_identity | oidc | mutual_tls | local_process
extern const codec::Type t_authentication_method;

// Multi-factor operations: TOTP enrolment, recovery codes, WebAuthn credentials.
extern const codec::Record kTotpEnroll, kRecoveryCodesSet, kWebauthnCredential, kWebauthnUse;
extern const codec::Type t_totp_enroll, t_recovery_codes_set, t_webauthn_credential, t_webauthn_use;

// Token operations: one-time and password-reset tokens, API keys.
extern const codec::Enum kOneTimeTokenPurpose;
extern const codec::Record kOneTimeTokenIssue, kTokenRedeem, kPasswordResetIssue, kApiKeyIssue, kApiKeyUse;
extern const codec::Type t_one_time_token_purpose, t_one_time_token_issue, t_token_redeem,
    t_password_reset_issue, t_api_key_issue, t_api_key_use;

}  // namespace ov::protocol::auth
