// The operations that set up and steer the identity directory as a whole:
// initialise it with a mode and a first administrator, move it to another mode,
// change its registration and password policy, read its configuration, page
// through its audit trail, export or import it as SQL, repair the system identity.
//
// Tagged by "op" inside the family's map (wherever the tag stands) or by the
// first element of its sequence; an operation with a payload holds it under
// "request" alone. `get` and `export_sql` carry nothing and drop whatever else
// their map holds. The payload records refuse unknown keys and may arrive as
// the sequence of their values.
#include "protocol/decision/decision.hpp"
#include "protocol/graph/graph.hpp"
#include "protocol/identity/identity.hpp"
#include "protocol/query_lang/query_lang.hpp"
#include "protocol/sql_source/sql_source.hpp"

namespace ov::protocol::identity {

using namespace ov::codec;

namespace {

constexpr Variant kDirectoryModes[] = {{"none"}, {"local"}, {"external"}};
constexpr Variant kRegistrationPolicies[] = {{"open"}, {"invite"}, {"admin_only"}, {"disabled"}};

}  // namespace

constinit const Enum kDirectoryMode{"DirectoryMode", Repr::External, {}, {}, kDirectoryModes};
constinit const Type t_directory_mode{.k = K::Enum, .enm = &kDirectoryMode};
constinit const Enum kRegistrationPolicy{"RegistrationPolicy", Repr::External, {}, {}, kRegistrationPolicies};
constinit const Type t_registration_policy{.k = K::Enum, .enm = &kRegistrationPolicy};

namespace {

constexpr Type t_opt_registration_policy{K::Opt, &t_registration_policy};
constexpr Type t_opt_local_fallback{K::Opt, &decision::t_local_fallback};
constexpr Type t_opt_u32{K::Opt, &t_u32};

// A missing password is the empty text; nil is refused like any non-text. A
// refused password is described by its kind only.
constexpr Field kInitializeFields[] = {
    {"mode", &t_directory_mode},
    {"admin_username", &t_opt_str, Presence::Default, Skip::IfAbsent},
    {"admin_password", &t_secret, Presence::Default},
};
// The epoch is the one the caller believes current; the directory compares it.
constexpr Field kPolicyUpdateFields[] = {
    {"expected_epoch", &t_u64},
    {"registration_policy", &t_opt_registration_policy, Presence::Default, Skip::IfAbsent},
    {"local_fallback", &t_opt_local_fallback, Presence::Default, Skip::IfAbsent},
    {"password_min_chars", &t_opt_u32, Presence::Default, Skip::IfAbsent},
};

}  // namespace

constinit const Record kInitializeRequest{"InitializeRequest", {}, kInitializeFields};
constinit const Type t_initialize_request{.k = K::Record, .rec = &kInitializeRequest};
constinit const Record kPolicyUpdate{"PolicyUpdate", {}, kPolicyUpdateFields};
constinit const Type t_policy_update{.k = K::Record, .rec = &kPolicyUpdate};

namespace {

constexpr Field kInitializeOp[] = {{"request", &t_initialize_request}};
constexpr Field kTransitionOp[] = {{"request", &decision::t_mode_transition}};
constexpr Field kUpdatePolicyOp[] = {{"request", &t_policy_update}};
constexpr Field kAuditOp[] = {{"request", &query_lang::t_list_query}};
constexpr Field kImportSqlOp[] = {{"request", &sql_source::t_sql_dump}};
constexpr Field kRepairOp[] = {{"request", &graph::t_object_ref}};

constexpr Record kInitialize{"Initialize", "ConfigOp", kInitializeOp};
constexpr Record kTransition{"Transition", "ConfigOp", kTransitionOp};
constexpr Record kUpdatePolicy{"UpdatePolicy", "ConfigOp", kUpdatePolicyOp};
constexpr Record kAudit{"Audit", "ConfigOp", kAuditOp};
constexpr Record kImportSql{"ImportSql", "ConfigOp", kImportSqlOp};
constexpr Record kRepairSystemIdentity{"RepairSystemIdentity", "ConfigOp", kRepairOp};

constexpr Variant kConfigOps[] = {
    {"initialize", "Initialize", Form::Struct, nullptr, &kInitialize},
    {"transition", "Transition", Form::Struct, nullptr, &kTransition},
    {"update_policy", "UpdatePolicy", Form::Struct, nullptr, &kUpdatePolicy},
    {"get", "Get", Form::Unit},
    {"audit", "Audit", Form::Struct, nullptr, &kAudit},
    {"export_sql", "ExportSql", Form::Unit},
    {"import_sql", "ImportSql", Form::Struct, nullptr, &kImportSql},
    {"repair_system_identity", "RepairSystemIdentity", Form::Struct, nullptr, &kRepairSystemIdentity},
};

}  // namespace

constinit const Enum kConfigOp{"ConfigOp", Repr::Internal, "op", {}, kConfigOps};
constinit const Type t_config_op{.k = K::Enum, .enm = &kConfigOp};

}  // namespace ov::protocol::identity
