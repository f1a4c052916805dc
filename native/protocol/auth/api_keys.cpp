// API keys: the issue of a key with its client-chosen secret and scopes, and
// one use of a key.
//
// Scopes are a set: repeated texts collapse and the members are kept in byte
// order, however many there are. Nothing else is checked beyond wire types.
#include "protocol/auth/auth.hpp"

namespace ov::protocol::auth {

using namespace ov::codec;

namespace {

constexpr Field kIssueFields[] = {
    {"session_token", &t_secret},
    {"principal_id", &t_str},
    {"key_id", &t_str},
    {"secret", &t_secret},
    {"scopes", &t_str_set},
    {"ttl_ms", &t_u64},
};
constexpr Field kUseFields[] = {
    {"key_id", &t_str},
    {"secret", &t_secret},
};

}  // namespace

constinit const Record kApiKeyIssue{"ApiKeyIssue", {}, kIssueFields};
constinit const Type t_api_key_issue{.k = K::Record, .rec = &kApiKeyIssue};
constinit const Record kApiKeyUse{"ApiKeyUse", {}, kUseFields};
constinit const Type t_api_key_use{.k = K::Record, .rec = &kApiKeyUse};

}  // namespace ov::protocol::auth
