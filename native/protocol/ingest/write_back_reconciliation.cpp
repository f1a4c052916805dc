// What reconciling a change set's write-back observed on the source, and the
// effect status that attempts carry too. `retry_allowed` may be true with any
// effect; no field is compared with another.
#include "protocol/ingest/write_back.hpp"

namespace ov::protocol::ingest {

using namespace ov::codec;

namespace {

constexpr Variant kEffectVariants[] = {{"no_effect"}, {"applied"}, {"outcome_uncertain"}};

constexpr Field kObservationFields[] = {
    {"tenant_id", &t_str},
    {"change_set_id", &t_str},
    {"change_set_digest", &t_hex32},
    {"idempotency_key", &t_str},
    {"observed_source_version", &t_str},
    {"effect_status", &t_write_back_effect_status},
    {"retry_allowed", &t_bool},
    {"evidence_digest", &t_hex32},
    {"connector_observation_digest", &t_hex32},
    {"provenance_digest", &t_hex32},
};

}  // namespace

constinit const Enum kWriteBackEffectStatus{"WriteBackEffectStatus", Repr::External, {}, {}, kEffectVariants};
constinit const Type t_write_back_effect_status{.k = K::Enum, .enm = &kWriteBackEffectStatus};
constinit const Record kReconciliationObservation{"ReconciliationObservation", {}, kObservationFields};
constinit const Type t_reconciliation_observation{.k = K::Record, .rec = &kReconciliationObservation};

}  // namespace ov::protocol::ingest
