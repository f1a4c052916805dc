// The identity-provider operations: create or replace a provider's
// configuration and remove it, link a provider's subject to a directory
// principal and unlink it, list the providers, provision a subject or a
// directory group, remove a directory group, and list what was provisioned.
//
// Tagged by "op" like every family of the directory; `list` carries nothing and
// drops whatever else its map holds, every other operation holds its payload
// under "request" alone.
#include "protocol/graph/graph.hpp"
#include "protocol/identity/identity.hpp"

namespace ov::protocol::identity {

using namespace ov::codec;

namespace {

// A missing `principal_id` is the empty text (nil is refused); it is always
// written. The principal is whatever the caller names: the link is not proven
// by the provider here.
constexpr Field kLinkRequestFields[] = {
    {"idp_id", &t_str},
    {"subject", &t_str},
    {"principal_id", &t_str, Presence::Default},
};

}  // namespace

constinit const Record kLinkRequest{"LinkRequest", {}, kLinkRequestFields};
constinit const Type t_link_request{.k = K::Record, .rec = &kLinkRequest};

namespace {

constexpr Field kUpsertOp[] = {{"request", &t_idp_config}};
constexpr Field kRemoveOp[] = {{"request", &graph::t_object_ref}};
constexpr Field kLinkOp[] = {{"request", &t_link_request}};
constexpr Field kProvisionOp[] = {{"request", &t_provision_subject}};
constexpr Field kListProvisionedOp[] = {{"request", &t_provisioned_query}};
constexpr Field kProvisionGroupOp[] = {{"request", &t_directory_group}};
constexpr Field kRemoveGroupOp[] = {{"request", &t_directory_group_ref}};
constexpr Field kListGroupsOp[] = {{"request", &t_directory_group_query}};

constexpr Record kUpsert{"Upsert", "IdpOp", kUpsertOp};
constexpr Record kRemove{"Remove", "IdpOp", kRemoveOp};
constexpr Record kLink{"Link", "IdpOp", kLinkOp};
constexpr Record kUnlink{"Unlink", "IdpOp", kLinkOp};
constexpr Record kProvision{"Provision", "IdpOp", kProvisionOp};
constexpr Record kListProvisioned{"ListProvisioned", "IdpOp", kListProvisionedOp};
constexpr Record kProvisionGroup{"ProvisionGroup", "IdpOp", kProvisionGroupOp};
constexpr Record kRemoveDirectoryGroup{"RemoveDirectoryGroup", "IdpOp", kRemoveGroupOp};
constexpr Record kListDirectoryGroups{"ListDirectoryGroups", "IdpOp", kListGroupsOp};

constexpr Variant kIdpOps[] = {
    {"upsert", "Upsert", Form::Struct, nullptr, &kUpsert},
    {"remove", "Remove", Form::Struct, nullptr, &kRemove},
    {"link", "Link", Form::Struct, nullptr, &kLink},
    {"unlink", "Unlink", Form::Struct, nullptr, &kUnlink},
    {"list", "List", Form::Unit},
    {"provision", "Provision", Form::Struct, nullptr, &kProvision},
    {"list_provisioned", "ListProvisioned", Form::Struct, nullptr, &kListProvisioned},
    {"provision_group", "ProvisionGroup", Form::Struct, nullptr, &kProvisionGroup},
    {"remove_directory_group", "RemoveDirectoryGroup", Form::Struct, nullptr, &kRemoveDirectoryGroup},
    {"list_directory_groups", "ListDirectoryGroups", Form::Struct, nullptr, &kListDirectoryGroups},
};

}  // namespace

constinit const Enum kIdpOp{"IdpOp", Repr::Internal, "op", {}, kIdpOps};
constinit const Type t_idp_op{.k = K::Enum, .enm = &kIdpOp};

}  // namespace ov::protocol::identity
