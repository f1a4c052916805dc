// The session family of identity operations: resolve or revoke one session
// named by its token, revoke or list all sessions of an identifier. Also the
// session touch record that the credential and multi-factor families carry.
#include "protocol/auth/auth.hpp"
#include "protocol/graph/graph.hpp"

namespace ov::protocol::auth {

using namespace ov::codec;

namespace {

// The token and the accompanying code are credentials: a refused value is
// described by its kind only. An absent code is the empty code, always written.
constexpr Field kSessionTouchFields[] = {
    {"session_token", &t_secret},
    {"code", &t_secret, Presence::Default},
};

}  // namespace

constinit const Record kSessionTouch{"SessionTouch", {}, kSessionTouchFields};
constinit const Type t_session_touch{.k = K::Record, .rec = &kSessionTouch};

namespace {

// Each operation carries its payload under the one field `request`, beside the
// "op" tag in the same map (or after the tag in the sequence form).
constexpr Field kTouchFields[] = {{"request", &t_session_touch}};
constexpr Field kRefFields[] = {{"request", &graph::t_object_ref}};
constexpr Record kResolve{"Resolve", "SessionOp", kTouchFields};
constexpr Record kRevoke{"Revoke", "SessionOp", kTouchFields};
constexpr Record kRevokeAll{"RevokeAll", "SessionOp", kRefFields};
constexpr Record kList{"List", "SessionOp", kRefFields};

// In index order.
constexpr Variant kSessionOps[] = {
    {"resolve", "Resolve", Form::Struct, nullptr, &kResolve},
    {"revoke", "Revoke", Form::Struct, nullptr, &kRevoke},
    {"revoke_all", "RevokeAll", Form::Struct, nullptr, &kRevokeAll},
    {"list", "List", Form::Struct, nullptr, &kList},
};

}  // namespace

constinit const Enum kSessionOp{"SessionOp", Repr::Internal, "op", {}, kSessionOps};
constinit const Type t_session_op{.k = K::Enum, .enm = &kSessionOp};

}  // namespace ov::protocol::auth
