// Work offers: putting the offer for a gap under the offer version the caller
// expects. Amounts, rates and times keep their wire types only: a `_ppm` above a
// million is carried unchanged, as the executor's to judge.
#include "protocol/work/work.hpp"

namespace ov::protocol::work {

using namespace ov::codec;

namespace {
constexpr Variant kBlastRadii[] = {{"local"}, {"repository"}, {"fleet"}};
}  // namespace

constinit const Enum kBlastRadius{"BlastRadius", Repr::External, {}, {}, kBlastRadii};

namespace {

constexpr Type t_blast_radius{.k = K::Enum, .enm = &kBlastRadius};

// The defaulted fields take their default only when the key (or the element) is
// absent; nil is refused like any value of the wrong kind. All are written.
constexpr Field kOfferFields[] = {
    {"expected_utility_micros", &t_u64},
    {"probability_of_closure_ppm", &t_u32},
    {"expected_cost_microunits", &t_u64},
    {"cost_uncertainty_ppm", &t_u32},
    {"blast_radius", &t_blast_radius},
    {"reversible", &t_bool},
    {"required_capabilities", &t_str_list, Presence::Default},
    {"repository_scope", &t_str_list, Presence::Default},
    {"cooldown_until_ms", &t_u64, Presence::Default},
    {"depends_on_gap_ids", &t_str_list, Presence::Default},
    {"evidence_digests", &t_str_list},  // any texts, not checked as digests
};

}  // namespace

constinit const Record kWorkOffer{"WorkOffer", {}, kOfferFields};

namespace {

constexpr Type t_work_offer{.k = K::Record, .rec = &kWorkOffer};

constexpr Field kPutFields[] = {
    {"tenant", &t_str},
    {"gap_id", &t_str},
    {"expected_offer_version", &t_u64},
    {"offer", &t_work_offer},
    {"idempotency_key", &t_str},
};

}  // namespace

constinit const Record kWorkOfferPutRequest{"WorkOfferPutRequest", {}, kPutFields};

namespace {
constexpr Type t_put_request{.k = K::Record, .rec = &kWorkOfferPutRequest};
constexpr Field kPutParams[] = {{"request", &t_put_request}};
}  // namespace

constinit const Record kWorkOfferPut{"WorkOfferPut", "Method", kPutParams, kDenyUnknown};

}  // namespace ov::protocol::work
