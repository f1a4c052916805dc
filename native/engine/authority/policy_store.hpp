// Where the authority saves its policy state and identities: the store
// interface, its in-memory implementation and the persistence error.
#pragma once

#include <cstdint>
#include <optional>
#include <shared_mutex>
#include <string>
#include <vector>

#include "engine/authority/policy_types.hpp"

namespace ov::engine {

// A failure to persist the authority's state.
struct RbacPersistError {
  enum class Kind : std::uint8_t { Io, Serialization, Backend, CurrentState };
  Kind kind = Kind::Backend;
  std::string payload;

  // "rbac persist io error: {}", "rbac persist json error: {}",
  // "rbac persist store error: {}" or "rbac persist current-state error: {}".
  std::string message() const;
  friend bool operator==(const RbacPersistError&, const RbacPersistError&) = default;
};

inline constexpr std::string_view kVersionOverflowText = "identity/RBAC state version overflow";

// What a store holds: the state, the identities and the flag of the last save.
struct StoredPolicy {
  PolicyState state;
  IdentityMap identities;
  bool flag = false;
};

// Two fingerprints of what a store holds, with the copies they were taken from.
struct PolicySnapshot {
  std::string policy_digest;    // 64 lowercase hex characters
  std::string identity_digest;  // 64 lowercase hex characters
  PolicyState state;
  std::uint64_t version = 0;
  IdentityMap identities;
};

class PolicyStore {
 public:
  virtual ~PolicyStore() = default;
  virtual StoredPolicy load() const = 0;
  virtual std::optional<RbacPersistError> save(const PolicyState& state, const IdentityMap& identities,
                                               bool flag) = 0;
  virtual PolicySnapshot snapshot() const = 0;
  // Reserved: answered without touching the state (no caller in the engine).
  virtual std::vector<std::string> reserved_query() const = 0;
  virtual bool reserved_flag() const = 0;
  virtual std::uint64_t version() const = 0;
};

// The only store: everything in memory behind one reader-writer lock.
class InMemoryPolicyStore final : public PolicyStore {
 public:
  InMemoryPolicyStore() = default;
  // A store whose version counter starts at `initial_version` instead of 0.
  explicit InMemoryPolicyStore(std::uint64_t initial_version) : version_(initial_version) {}

  StoredPolicy load() const override;
  // Replaces the stored content with copies and counts one version; refused,
  // changing nothing, when the version counter is exhausted.
  std::optional<RbacPersistError> save(const PolicyState& state, const IdentityMap& identities,
                                       bool flag) override;
  PolicySnapshot snapshot() const override;
  std::vector<std::string> reserved_query() const override { return {}; }
  bool reserved_flag() const override { return false; }
  std::uint64_t version() const override;

 private:
  mutable std::shared_mutex mutex_;
  PolicyState state_;
  IdentityMap identities_;
  bool flag_ = false;
  std::uint64_t version_ = 0;
};

}  // namespace ov::engine
