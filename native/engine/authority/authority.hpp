// The identity and access-control authority of one engine.
//
// One EmbeddedAuthority is created with every Engine and shared by reference
// counting with every handle it hands out; it is never copied. It holds the
// policy state, the known identities, the bound policy store and the bootstrap
// marker. It has no lock: only the bootstrap changes it, and the bootstrap
// runs while the caller proves it is the authority's only holder. Everything
// else only reads it.
//
// Entry points for the engine (all declared by this header):
//   decide_graph_access   access.hpp      graph-level decision for Read/Write/Admin
//   can_see_properties    visibility.hpp  row-level visibility of one node blob
//   bootstrap             bootstrap.hpp   first-run System identity provisioning
//   now_ms                access.hpp      the clock reading of an AccessRequest
#pragma once

#include <memory>
#include <string>

#include "engine/authority/grant.hpp"
#include "engine/authority/policy_store.hpp"
#include "engine/authority/policy_types.hpp"
#include "engine/core/sharded_map.hpp"

namespace ov::engine {

class EmbeddedAuthority {
 public:
  // A fresh authority: empty policy state (no roles, grants, leases or audit,
  // next_seq 0, a directory without configuration), no identities, a new
  // InMemoryPolicyStore bound as `store`, not bootstrapped.
  EmbeddedAuthority() : store(std::make_shared<InMemoryPolicyStore>()) {}

  EmbeddedAuthority(const EmbeddedAuthority&) = delete;
  EmbeddedAuthority& operator=(const EmbeddedAuthority&) = delete;

  PolicyState policy;
  TextMap<EngineIdentity> identities;  // keyed by agent id
  std::shared_ptr<PolicyStore> store;  // always bound by construction
  bool bootstrapped = false;
};

}  // namespace ov::engine

#include "engine/authority/access.hpp"
#include "engine/authority/bootstrap.hpp"
#include "engine/authority/snapshots.hpp"
#include "engine/authority/visibility.hpp"
