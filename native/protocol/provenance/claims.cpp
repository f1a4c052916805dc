// Claims of an analysis snapshot: the text of each claim, whether an agent or a
// person made it, and the sources it cites (a title, and optionally a URL and a
// reference to a stored record).
//
// Both records are strict and may arrive as the sequence of their values; a
// source's optional fields may be left off the end of that sequence and are
// written as nil. The URL, the record reference and every other text are free
// text carried byte for byte: no scheme, host or length is checked. Neither
// list has a cap of its own.
#include "protocol/provenance/provenance.hpp"

namespace ov::protocol::provenance {

using namespace ov::codec;

namespace {

constexpr Variant kClaimAuthors[] = {{"agent", "Agent"}, {"person", "Person"}};

constexpr Field kClaimSourceFields[] = {
    {"title", &t_str},
    {"url", &t_opt_str, Presence::Default},
    {"record_ref", &t_opt_str, Presence::Default},
};

constexpr Field kSnapshotClaimFields[] = {
    {"text", &t_str},
    {"author", &t_claim_author},
    {"sources", &t_claim_sources},  // required; may be empty
};

}  // namespace

constinit const Enum kClaimAuthor{"ClaimAuthor", Repr::External, {}, {}, kClaimAuthors};
constinit const Record kClaimSource{"ClaimSource", {}, kClaimSourceFields};
constinit const Record kSnapshotClaim{"SnapshotClaim", {}, kSnapshotClaimFields};

constinit const Type t_claim_author{.k = K::Enum, .enm = &kClaimAuthor};
constinit const Type t_claim_source{.k = K::Record, .rec = &kClaimSource};
constinit const Type t_claim_sources{.k = K::List, .sub = &t_claim_source};
constinit const Type t_snapshot_claim{.k = K::Record, .rec = &kSnapshotClaim};
constinit const Type t_snapshot_claims{.k = K::List, .sub = &t_snapshot_claim};

}  // namespace ov::protocol::provenance
