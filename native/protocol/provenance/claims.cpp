// Snapshot claims and the sources they cite.
//
// Texts are free: a `url` is neither parsed nor checked, a `record_ref` names no
// record the codec looks up. The optional texts of a source may be left off the
// end of its sequence form and are always written, as nil when none.
#include "protocol/provenance/claims.hpp"

namespace ov::protocol::provenance {

using namespace ov::codec;

namespace {

constexpr Variant kAuthors[] = {{"agent"}, {"person"}};

constexpr Field kClaimSourceFields[] = {
    {"title", &t_str},
    {"url", &t_opt_str, Presence::Default},
    {"record_ref", &t_opt_str, Presence::Default},
};

constexpr Type t_claim_source{.k = K::Record, .rec = &kClaimSource};
constexpr Type t_snapshot_claim{.k = K::Record, .rec = &kSnapshotClaim};

constexpr Field kSnapshotClaimFields[] = {
    {"text", &t_str}, {"author", &t_claim_author}, {"sources", &t_claim_source_list},
};

}  // namespace

constinit const Enum kClaimAuthor{"ClaimAuthor", Repr::External, {}, {}, kAuthors};
constinit const Type t_claim_author{.k = K::Enum, .enm = &kClaimAuthor};

constinit const Record kClaimSource{"ClaimSource", {}, kClaimSourceFields};
constinit const Type t_claim_source_list{.k = K::List, .sub = &t_claim_source};
constinit const Record kSnapshotClaim{"SnapshotClaim", {}, kSnapshotClaimFields};
constinit const Type t_snapshot_claim_list{.k = K::List, .sub = &t_snapshot_claim};

}  // namespace ov::protocol::provenance
