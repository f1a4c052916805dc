// Knowledge gaps and streams: the records of a discovery run that other domains
// carry (the authority it ran under, whether the server answered, what it offered).
#pragma once

#include "codec/schema.hpp"

namespace ov::protocol::knowledge {

// DiscoveryScope: tenant_local | oauth_grant {grant_digest}, tagged by "authority".
extern const codec::Enum kDiscoveryScope;
// DiscoveryOutcome: reachable | unreachable {error}, tagged by "status".
extern const codec::Enum kDiscoveryOutcome;
// DiscoveryCounts: tools, skills, prompts, resources (u32 each).
extern const codec::Record kDiscoveryCounts;

extern const codec::Type t_discovery_scope, t_discovery_outcome, t_discovery_counts;

}  // namespace ov::protocol::knowledge
