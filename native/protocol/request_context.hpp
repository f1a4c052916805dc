// Records that say on whose behalf an operation runs.
#pragma once

#include "codec/schema.hpp"

namespace ov::protocol {

extern const codec::Record kRequestContext;        // 14 fields, all required
extern const codec::Record kRequestContextClaims;  // 10 fields, `node` and `priority` optional
extern const codec::Type t_request_context;
extern const codec::Type t_request_context_claims;

}  // namespace ov::protocol
