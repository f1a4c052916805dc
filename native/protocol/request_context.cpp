/*
 * Describes, as codec records, on whose behalf a request runs: the versioned request context with
 * its subject, tenant, scopes and time window, and the claims about principal, roles and
 * delegation. The version enum lists one variant, so a context names that version.
 */
#include "protocol/request_context.hpp"

#include "protocol/auth/auth.hpp"

namespace ov::protocol {

using namespace ov::codec;

namespace {

// The single schema version, wire name "2", variant V2.
constexpr Variant kSchemaVersions[] = {{"2", "V2"}};
constexpr Enum kSchemaVersion{"RequestContextSchemaVersion", Repr::External, {}, {}, kSchemaVersions};
constexpr Type t_schema_version{K::Enum, nullptr, 0, {}, nullptr, &kSchemaVersion};

// Every field is required: `placement_epoch` may hold nil, but its key must still be given.
constexpr Field kContextFields[] = {
    {"schema_version", &t_schema_version},
    {"request_id", &t_str},
    {"subject_id", &t_str},
    {"tenant_id", &t_str},
    {"agent_id", &t_str},
    {"scopes", &t_str_list},
    {"audience", &t_str},
    {"authentication_method", &auth::t_authentication_method},
    {"policy_version", &t_str},
    {"graph", &t_str},
    {"placement_epoch", &t_opt_u64},
    {"trace_id", &t_str},
    {"issued_at_ms", &t_u64},
    {"expires_at_ms", &t_u64},
};

// Only `node` and `priority` may be left out; an absent one reads as none and is omitted when
// written.
constexpr Field kClaimsFields[] = {
    {"principal", &t_str},
    {"tenant", &t_str},
    {"audience", &t_str},
    {"agent_id", &t_str},
    {"roles", &t_str_list},
    {"scopes", &t_str_list},
    {"policy_version", &t_str},
    {"delegation", &t_str_list},
    {"node", &t_opt_str, Presence::Default, Skip::IfAbsent},
    {"priority", &t_opt_str, Presence::Default, Skip::IfAbsent},
};

}  // namespace

constinit const Record kRequestContext{"RequestContext", {}, kContextFields};
constinit const Record kRequestContextClaims{"RequestContextClaims", {}, kClaimsFields};
constinit const Type t_request_context{K::Record, nullptr, 0, {}, &kRequestContext};
constinit const Type t_request_context_claims{K::Record, nullptr, 0, {}, &kRequestContextClaims};

}  // namespace ov::protocol
