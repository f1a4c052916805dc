// Canonical JSON texts of the policy and of the identities, and their
// digests: SHA-256 over the format tag, one zero byte and the JSON text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/authority/policy_store.hpp"
#include "engine/authority/policy_types.hpp"

namespace ov::engine {

inline constexpr std::string_view kPolicySnapshotTag = "ov/rbac-policy-snapshot/v1";
inline constexpr std::string_view kIdentitySnapshotTag = "ov/rbac-identity-snapshot/v1";

// {"roles":{...},"grants":[...]} plus "elevations" when there is a lease or an
// audit entry. Roles are written in byte order of their names.
std::string policy_snapshot_json(const PolicyState& state);

// One member per identity in byte order of the agent id.
std::string identity_snapshot_json(const IdentityMap& identities);

// 64 lowercase hex characters of SHA-256(tag, 0x00, json).
std::string snapshot_digest_hex(std::string_view tag, std::string_view json);

// Both digests of the given copies, with the copies and the version.
PolicySnapshot build_policy_snapshot(PolicyState state, IdentityMap identities, std::uint64_t version);

}  // namespace ov::engine
