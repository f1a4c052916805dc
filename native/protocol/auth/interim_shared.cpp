// Interim: two records that other folders own, declared here only until their
// owners' declarations land (the session touch of the session operations, the
// provider link of the idp operations). Drop this file when they do.
#include "protocol/auth/auth.hpp"

namespace ov::protocol::auth {

using namespace ov::codec;

namespace {

// `code`: absent is the empty string, nil refused.
constexpr Field kSessionTouchFields[] = {
    {"session_token", &t_secret},
    {"code", &t_secret, Presence::Default},
};
constexpr Record kSessionTouch{"SessionTouch", {}, kSessionTouchFields};

}  // namespace

constinit const Type t_session_touch{.k = K::Record, .rec = &kSessionTouch};

}  // namespace ov::protocol::auth

namespace ov::protocol::identity {

using namespace ov::codec;

namespace {

// `principal_id`: absent is the empty string.
constexpr Field kLinkRequestFields[] = {
    {"idp_id", &t_str},
    {"subject", &t_str},
    {"principal_id", &t_str, Presence::Default},
};
constexpr Record kLinkRequest{"LinkRequest", {}, kLinkRequestFields};

}  // namespace

extern const Type t_link_request;
constinit const Type t_link_request{.k = K::Record, .rec = &kLinkRequest};

}  // namespace ov::protocol::identity
