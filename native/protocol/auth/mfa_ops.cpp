// The multi-factor family: TOTP enrolment, confirmation and checks, recovery
// codes, and the WebAuthn credentials of a session.
//
// Every operation carries its payload under `request`. Nothing is checked
// beyond wire types: a base32 secret need not be base32, codes may be empty or
// repeated and keep their order, and the list of codes has no cap.
#include "protocol/auth/auth.hpp"
#include "protocol/graph/graph.hpp"

namespace ov::protocol::auth {

using namespace ov::codec;

namespace {

constexpr Type t_secret_list{K::List, &t_secret};

constexpr Field kTotpEnrollFields[] = {
    {"session_token", &t_secret},
    {"secret_base32", &t_secret},
};
constexpr Field kRecoveryCodesFields[] = {
    {"session_token", &t_secret},
    {"codes", &t_secret_list},
};

}  // namespace

constinit const Record kTotpEnroll{"TotpEnroll", {}, kTotpEnrollFields};
constinit const Type t_totp_enroll{.k = K::Record, .rec = &kTotpEnroll};
constinit const Record kRecoveryCodesSet{"RecoveryCodesSet", {}, kRecoveryCodesFields};
constinit const Type t_recovery_codes_set{.k = K::Record, .rec = &kRecoveryCodesSet};

namespace {

constexpr Field kEnrollFields[] = {{"request", &t_totp_enroll}};
constexpr Field kTouchFields[] = {{"request", &t_session_touch}};
constexpr Field kCodesFields[] = {{"request", &t_recovery_codes_set}};
constexpr Field kRegisterFields[] = {{"request", &t_webauthn_credential}};
constexpr Field kUseFields[] = {{"request", &t_webauthn_use}};
constexpr Field kRefFields[] = {{"request", &graph::t_object_ref}};

constexpr Record kEnrollTotp{"EnrollTotp", "MfaOp", kEnrollFields};
constexpr Record kConfirmTotp{"ConfirmTotp", "MfaOp", kTouchFields};
constexpr Record kVerifyTotp{"VerifyTotp", "MfaOp", kTouchFields};
constexpr Record kSetRecoveryCodes{"SetRecoveryCodes", "MfaOp", kCodesFields};
constexpr Record kConsumeRecoveryCode{"ConsumeRecoveryCode", "MfaOp", kTouchFields};
constexpr Record kRegisterWebauthn{"RegisterWebauthn", "MfaOp", kRegisterFields};
constexpr Record kWebauthnCredentials{"WebauthnCredentials", "MfaOp", kTouchFields};
constexpr Record kVerifyWebauthn{"VerifyWebauthn", "MfaOp", kUseFields};
constexpr Record kRemoveWebauthn{"RemoveWebauthn", "MfaOp", kRefFields};

// In index order.
constexpr Variant kMfaOps[] = {
    {"enroll_totp", "EnrollTotp", Form::Struct, nullptr, &kEnrollTotp},
    {"confirm_totp", "ConfirmTotp", Form::Struct, nullptr, &kConfirmTotp},
    {"verify_totp", "VerifyTotp", Form::Struct, nullptr, &kVerifyTotp},
    {"set_recovery_codes", "SetRecoveryCodes", Form::Struct, nullptr, &kSetRecoveryCodes},
    {"consume_recovery_code", "ConsumeRecoveryCode", Form::Struct, nullptr, &kConsumeRecoveryCode},
    {"register_webauthn", "RegisterWebauthn", Form::Struct, nullptr, &kRegisterWebauthn},
    {"webauthn_credentials", "WebauthnCredentials", Form::Struct, nullptr, &kWebauthnCredentials},
    {"verify_webauthn", "VerifyWebauthn", Form::Struct, nullptr, &kVerifyWebauthn},
    {"remove_webauthn", "RemoveWebauthn", Form::Struct, nullptr, &kRemoveWebauthn},
};

}  // namespace

constinit const Enum kMfaOp{"MfaOp", Repr::Internal, "op", {}, kMfaOps};
constinit const Type t_mfa_op{.k = K::Enum, .enm = &kMfaOp};

}  // namespace ov::protocol::auth
