// Authority contexts and their scopes. Every text is a canonical identifier with
// its own label and bound; four of them must also come from a closed vocabulary.
// The received text is kept and written back unchanged.
#include <algorithm>
#include <initializer_list>

#include "codec/node.hpp"
#include "msgpack/error.hpp"
#include "protocol/access/access.hpp"

namespace ov::protocol::access {

using namespace ov::codec;

namespace {

// Bound passed as `n` to every identifier type here except the tenant id, which uses its own
// smaller bound.
constexpr std::uint32_t kIdLimit = 1024;
constexpr std::uint32_t kTenantIdLimit = 255;
// Upper bound on the number of parent scope ids, passed as `n` to the list type below.
constexpr std::uint32_t kParentScopeLimit = 64;

// Linear scan with exact, case-sensitive comparison against the listed names, so "Audit" does not
// match "audit".
bool one_of(std::string_view text, std::initializer_list<std::string_view> names) {
  return std::find(names.begin(), names.end(), text) != names.end();
}

// Builds a message such as "admin is not a recognized operation" and returns whatever the error
// sink reports, which the vocabulary checks pass back as their own result.
bool refuse(Ctx& c, std::string_view text, std::string_view what) {
  std::string m(text);
  m += " is not a recognized ";
  m += what;
  return c.err.fail(std::move(m));
}

// Each vocabulary check reads the node's text `v.s`; the `||` short-circuits, so an error is
// recorded only when the text matches none of the names.
bool ingress_surface(Node& v, Ctx& c) {
  return one_of(v.s, {"quarvel", "webui", "tq_mcp", "tq_cli", "tq_rest", "workflow", "source_control"}) ||
         refuse(c, v.s, "ingress surface");
}
bool purpose_kind(Node& v, Ctx& c) {
  return one_of(v.s, {"audit", "graph_read", "graph_write", "config_admin", "source_ingest", "source_extract",
                      "source_backfeed"}) ||
         refuse(c, v.s, "purpose");
}
bool authority_operation(Node& v, Ctx& c) {
  return one_of(v.s, {"query", "audit", "ingest", "extract", "mutation", "backfeed", "configure"}) ||
         refuse(c, v.s, "operation");
}
bool scope_kind(Node& v, Ctx& c) {
  return one_of(v.s, {"graph", "incarnation", "tenant", "native"}) || refuse(c, v.s, "scope kind");
}

// Every text field is an `Id` with a bound and a label; the four types with `.check` add the
// closed-vocabulary test on top of that.
constexpr Type t_resource_id{.k = K::Id, .n = kIdLimit, .label = "resource id"};
constexpr Type t_protocol_id{.k = K::Id, .n = kIdLimit, .label = "protocol id"};
constexpr Type t_opaque_id{.k = K::Id, .n = kIdLimit, .label = "opaque id"};
constexpr Type t_actor_id{.k = K::Id, .n = kIdLimit, .label = "actor id"};
constexpr Type t_audience_id{.k = K::Id, .n = kIdLimit, .label = "audience id"};
constexpr Type t_tenant_id{.k = K::Id, .n = kTenantIdLimit, .label = "tenant id"};
constexpr Type t_policy_revision{.k = K::Id, .n = kIdLimit, .label = "policy revision"};
constexpr Type t_idempotency_key{.k = K::Id, .n = kIdLimit, .label = "idempotency key"};
constexpr Type t_ingress_surface{.k = K::Id, .n = kIdLimit, .label = "ingress surface", .check = &ingress_surface};
constexpr Type t_purpose_kind{.k = K::Id, .n = kIdLimit, .label = "purpose", .check = &purpose_kind};
constexpr Type t_operation{.k = K::Id, .n = kIdLimit, .label = "operation", .check = &authority_operation};
constexpr Type t_scope_kind{.k = K::Id, .n = kIdLimit, .label = "scope kind", .check = &scope_kind};

// Optional wrappers over the identifier types, so an absent or nil value is allowed where a field
// is marked optional.
constexpr Type t_opt_resource_id{.k = K::Opt, .sub = &t_resource_id};
constexpr Type t_opt_opaque_id{.k = K::Opt, .sub = &t_opaque_id};
constexpr Type t_opt_tenant_id{.k = K::Opt, .sub = &t_tenant_id};
constexpr Type t_opt_idempotency_key{.k = K::Opt, .sub = &t_idempotency_key};
// Counted before any element is read; order kept, repeats allowed.
constexpr Type t_parent_scope_ids{.k = K::List, .sub = &t_resource_id, .n = kParentScopeLimit};

// Absent optional texts are written as nil under their key.
constexpr Field kScopeFields[] = {
    {"kind", &t_scope_kind},
    {"scope_id", &t_resource_id},
    {"tenant", &t_opt_tenant_id, Presence::Optional},
    {"parent_scope_ids", &t_parent_scope_ids},
    {"graph_incarnation", &t_opt_opaque_id, Presence::Optional},
};

// All fields are required except `purpose_resource` and `idempotency_key`; `issued_at` and
// `expires_at` are carried as signed integers, and nothing here compares one with the other.
constexpr Field kContextFields[] = {
    {"schema_version", &t_resource_id},
    {"protocol_id", &t_protocol_id},
    {"catalog_digest", &t_hex32},
    {"request_id", &t_opaque_id},
    {"trace_id", &t_opaque_id},
    {"ingress_surface", &t_ingress_surface},
    {"actor", &t_actor_id},
    {"audience", &t_audience_id},
    {"tenant", &t_tenant_id},
    {"authority_scope", &t_authority_scope},
    {"purpose_kind", &t_purpose_kind},
    {"purpose_resource", &t_opt_resource_id, Presence::Optional},
    {"operation", &t_operation},
    {"policy_revision", &t_policy_revision},
    {"policy_epoch", &t_u64},
    {"policy_decision_id", &t_opaque_id},
    {"policy_digest", &t_hex32},
    {"issued_at", &t_i64},
    {"expires_at", &t_i64},
    {"nonce", &t_hex32},
    {"idempotency_key", &t_opt_idempotency_key, Presence::Optional},
    {"context_digest", &t_hex32},
};

}  // namespace

// Declared `constinit`, so the record and type are set during constant initialization and other
// tables can point at them without depending on start-up order; `t_authority_scope` is used in the
// context fields above before this definition.
constinit const Record kAuthorityScope{"AuthorityScope", {}, kScopeFields};
constinit const Type t_authority_scope{.k = K::Record, .rec = &kAuthorityScope};
// The context record nests the scope record through `t_authority_scope` in its `authority_scope`
// field.
constinit const Record kAuthorityContext{"AuthorityContext", {}, kContextFields};
constinit const Type t_authority_context{.k = K::Record, .rec = &kAuthorityContext};

}  // namespace ov::protocol::access
