// What an identity provider presents for provisioning: a subject with its user
// attributes and claims, a directory group with its members, and the paged
// listings of both.
//
// Texts are carried as received (no trimming, case folding or address check).
// `claims` is held in ascending byte order of its keys, a repeated key keeping
// its last list; each list keeps its order and duplicates. `members` is an
// ordered set: sorted, a repeated member kept once. No list, set or map has a
// count limit. The records refuse unknown keys and may arrive as the sequence
// of their values.
#include "protocol/identity/identity.hpp"

namespace ov::protocol::identity {

using namespace ov::codec;

namespace {

constexpr Type t_claims{K::StrMap, &t_str_list};

// `active` is required: a subject is never provisioned active by default.
constexpr Field kProvisionSubjectFields[] = {
    {"idp_id", &t_str},
    {"subject", &t_str},
    {"username", &t_str},
    {"display_name", &t_opt_str, Presence::Default, Skip::IfAbsent},
    {"email", &t_opt_str, Presence::Default, Skip::IfAbsent},
    {"active", &t_bool},
    {"claims", &t_claims, Presence::Default},
};
// The two listings share their paging fields and differ in their filters.
constexpr Field kProvisionedQueryFields[] = {
    {"idp_id", &t_str},
    {"after", &t_opt_str, Presence::Default, Skip::IfAbsent},
    {"limit", &t_u32},
    {"subject", &t_opt_str, Presence::Default, Skip::IfAbsent},
    {"principal_id", &t_opt_str, Presence::Default, Skip::IfAbsent},
    {"username", &t_opt_str, Presence::Default, Skip::IfAbsent},
};
constexpr Field kDirectoryGroupQueryFields[] = {
    {"idp_id", &t_str},
    {"after", &t_opt_str, Presence::Default, Skip::IfAbsent},
    {"limit", &t_u32},
    {"group_id", &t_opt_str, Presence::Default, Skip::IfAbsent},
    {"display_name", &t_opt_str, Presence::Default, Skip::IfAbsent},
    {"external_id", &t_opt_str, Presence::Default, Skip::IfAbsent},
};
constexpr Field kDirectoryGroupFields[] = {
    {"idp_id", &t_str},
    {"group_id", &t_str},
    {"display_name", &t_str},
    {"external_id", &t_opt_str, Presence::Default, Skip::IfAbsent},
    {"members", &t_str_set, Presence::Default},
};
constexpr Field kDirectoryGroupRefFields[] = {
    {"idp_id", &t_str},
    {"group_id", &t_str},
};

}  // namespace

constinit const Record kProvisionSubject{"ProvisionSubject", {}, kProvisionSubjectFields};
constinit const Type t_provision_subject{.k = K::Record, .rec = &kProvisionSubject};
constinit const Record kProvisionedQuery{"ProvisionedQuery", {}, kProvisionedQueryFields};
constinit const Type t_provisioned_query{.k = K::Record, .rec = &kProvisionedQuery};
constinit const Record kDirectoryGroupQuery{"DirectoryGroupQuery", {}, kDirectoryGroupQueryFields};
constinit const Type t_directory_group_query{.k = K::Record, .rec = &kDirectoryGroupQuery};
constinit const Record kDirectoryGroup{"DirectoryGroup", {}, kDirectoryGroupFields};
constinit const Type t_directory_group{.k = K::Record, .rec = &kDirectoryGroup};
constinit const Record kDirectoryGroupRef{"DirectoryGroupRef", {}, kDirectoryGroupRefFields};
constinit const Type t_directory_group_ref{.k = K::Record, .rec = &kDirectoryGroupRef};

}  // namespace ov::protocol::identity
