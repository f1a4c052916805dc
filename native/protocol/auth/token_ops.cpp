// The token family: one-time tokens (issue, redeem), password-reset tokens and
// API keys (issue, verify, revoke).
//
// Every operation carries its payload under `request`. Tokens are chosen by
// the client and pass through unchecked; lifetimes take the whole u64 range.
#include "protocol/auth/auth.hpp"
#include "protocol/graph/graph.hpp"
#include "protocol/identity/identity.hpp"

namespace ov::protocol::auth {

using namespace ov::codec;

namespace {

// In index order.
constexpr Variant kPurposes[] = {
    {"credential_reset"}, {"email_verify"}, {"invite"}, {"link_claim"}, {"admin_reset"},
};

}  // namespace

constinit const Enum kOneTimeTokenPurpose{"OneTimeTokenPurpose", Repr::External, {}, {}, kPurposes};
constinit const Type t_one_time_token_purpose{.k = K::Enum, .enm = &kOneTimeTokenPurpose};

namespace {

constexpr Type t_opt_link{K::Opt, &identity::t_link_request};

// `principal_id`: absent or nil is none and left out.
constexpr Field kIssueFields[] = {
    {"session_token", &t_secret},
    {"purpose", &t_one_time_token_purpose},
    {"principal_id", &t_opt_str, Presence::Optional, Skip::IfAbsent},
    {"token", &t_secret},
    {"ttl_ms", &t_u64},
};
// `new_password`: absent is the empty string, nil refused, always written.
// `link`: absent or nil is none, also past the end of a sequence; left out when none.
constexpr Field kRedeemFields[] = {
    {"purpose", &t_one_time_token_purpose},
    {"token", &t_secret},
    {"new_password", &t_secret, Presence::Default},
    {"link", &t_opt_link, Presence::Default, Skip::IfAbsent},
};
constexpr Field kResetFields[] = {
    {"username", &t_str},
    {"token", &t_secret},
    {"ttl_ms", &t_u64},
};

}  // namespace

constinit const Record kOneTimeTokenIssue{"OneTimeTokenIssue", {}, kIssueFields};
constinit const Type t_one_time_token_issue{.k = K::Record, .rec = &kOneTimeTokenIssue};
constinit const Record kTokenRedeem{"TokenRedeem", {}, kRedeemFields};
constinit const Type t_token_redeem{.k = K::Record, .rec = &kTokenRedeem};
constinit const Record kPasswordResetIssue{"PasswordResetIssue", {}, kResetFields};
constinit const Type t_password_reset_issue{.k = K::Record, .rec = &kPasswordResetIssue};

namespace {

constexpr Field kIssueOneTimeFields[] = {{"request", &t_one_time_token_issue}};
constexpr Field kRedeemOneTimeFields[] = {{"request", &t_token_redeem}};
constexpr Field kIssueApiKeyFields[] = {{"request", &t_api_key_issue}};
constexpr Field kVerifyApiKeyFields[] = {{"request", &t_api_key_use}};
constexpr Field kRevokeApiKeyFields[] = {{"request", &graph::t_object_ref}};
constexpr Field kIssuePasswordResetFields[] = {{"request", &t_password_reset_issue}};

constexpr Record kIssueOneTime{"IssueOneTime", "TokenOp", kIssueOneTimeFields};
constexpr Record kRedeemOneTime{"RedeemOneTime", "TokenOp", kRedeemOneTimeFields};
constexpr Record kIssueApiKey{"IssueApiKey", "TokenOp", kIssueApiKeyFields};
constexpr Record kVerifyApiKey{"VerifyApiKey", "TokenOp", kVerifyApiKeyFields};
constexpr Record kRevokeApiKey{"RevokeApiKey", "TokenOp", kRevokeApiKeyFields};
constexpr Record kIssuePasswordReset{"IssuePasswordReset", "TokenOp", kIssuePasswordResetFields};

// In index order.
constexpr Variant kTokenOps[] = {
    {"issue_one_time", "IssueOneTime", Form::Struct, nullptr, &kIssueOneTime},
    {"redeem_one_time", "RedeemOneTime", Form::Struct, nullptr, &kRedeemOneTime},
    {"issue_api_key", "IssueApiKey", Form::Struct, nullptr, &kIssueApiKey},
    {"verify_api_key", "VerifyApiKey", Form::Struct, nullptr, &kVerifyApiKey},
    {"revoke_api_key", "RevokeApiKey", Form::Struct, nullptr, &kRevokeApiKey},
    {"issue_password_reset", "IssuePasswordReset", Form::Struct, nullptr, &kIssuePasswordReset},
};

}  // namespace

constinit const Enum kTokenOp{"TokenOp", Repr::Internal, "op", {}, kTokenOps};
constinit const Type t_token_op{.k = K::Enum, .enm = &kTokenOp};

}  // namespace ov::protocol::auth
