/*
 * Implements the in-memory store: one shared_mutex guards the state, identities, flag and version
 * counter. load, snapshot and version read under the shared lock, while save replaces the content
 * and counts a version under the exclusive lock. A snapshot's digests and version are therefore
 * taken from one save.
 */
#include "engine/authority/policy_store.hpp"

#include <limits>
#include <mutex>

#include "engine/authority/snapshots.hpp"

namespace ov::engine {

// Prefixes the payload with the kind's fixed text, e.g. Kind::Io with payload "disk full" gives
// "rbac persist io error: disk full".
std::string RbacPersistError::message() const {
  std::string_view head;
  switch (kind) {
    case Kind::Io: head = "rbac persist io error: "; break;
    case Kind::Serialization: head = "rbac persist json error: "; break;
    case Kind::Backend: head = "rbac persist store error: "; break;
    case Kind::CurrentState: head = "rbac persist current-state error: "; break;
  }
  std::string out;
  out.reserve(head.size() + payload.size());
  out += head;
  out += payload;
  return out;
}

StoredPolicy InMemoryPolicyStore::load() const {
  std::shared_lock lock(mutex_);
  return StoredPolicy{state_, identities_, flag_};
}

std::optional<RbacPersistError> InMemoryPolicyStore::save(const PolicyState& state, const IdentityMap& identities,
                                                          bool flag) {
  // Copy outside the lock: a failed allocation leaves the store untouched.
  PolicyState state_copy = state;
  IdentityMap identities_copy = identities;
  std::unique_lock lock(mutex_);
  // At the maximum, the increment would wrap to 0 and repeat an earlier version number, so the
  // save is refused before any field is replaced.
  if (version_ == std::numeric_limits<std::uint64_t>::max())
    return RbacPersistError{RbacPersistError::Kind::Backend, std::string(kVersionOverflowText)};
  state_ = std::move(state_copy);
  identities_ = std::move(identities_copy);
  flag_ = flag;
  ++version_;
  return std::nullopt;
}

PolicySnapshot InMemoryPolicyStore::snapshot() const {
  std::shared_lock lock(mutex_);
  return build_policy_snapshot(state_, identities_, version_);
}

std::uint64_t InMemoryPolicyStore::version() const {
  std::shared_lock lock(mutex_);
  return version_;
}

}  // namespace ov::engine
