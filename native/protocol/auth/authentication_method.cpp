// How the caller of a request was authenticated: the kind that every request
// context carries. Read from the plain name, or from a one-entry map whose key
// names the kind (or gives its index) and whose value is nil or an empty map;
// always written as the plain name.
#include "protocol/auth/auth.hpp"

namespace ov::protocol::auth {

using namespace ov::codec;

namespace {

// In index order.
constexpr Variant kMethods[] = {
    {"workload_identity", "WorkloadIdentity"},
    {"oidc", "Oidc"},
    {"mutual_tls", "MutualTls"},
    {"local_process", "LocalProcess"},
};

}  // namespace

constinit const Enum kAuthenticationMethod{"AuthenticationMethod", Repr::External, {}, {}, kMethods};
constinit const Type t_authentication_method{.k = K::Enum, .enm = &kAuthenticationMethod};

}  // namespace ov::protocol::auth
