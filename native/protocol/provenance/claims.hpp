// Claims recorded in market analysis snapshots: each claim with its author and
// the sources it cites.
#pragma once

#include "codec/schema.hpp"

namespace ov::protocol::provenance {

// ClaimAuthor: agent | person (unit variants, written as the name).
extern const codec::Enum kClaimAuthor;
extern const codec::Type t_claim_author;

// ClaimSource: title, url (optional), record_ref (optional); none written as nil.
// SnapshotClaim: text, author, sources; all required.
extern const codec::Record kClaimSource, kSnapshotClaim;
extern const codec::Type t_claim_source_list, t_snapshot_claim_list;

}  // namespace ov::protocol::provenance
