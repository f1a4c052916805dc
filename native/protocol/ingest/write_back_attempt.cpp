// The report of one attempt to apply a change set to its source: dry run or
// application, the digests of its input, output and applied fields, the source
// versions before and after, the outcome and the effect on the source. Every
// combination of mode, outcome and effect is carried as reported.
#include "protocol/ingest/write_back.hpp"

namespace ov::protocol::ingest {

using namespace ov::codec;

namespace {

constexpr Variant kModeVariants[] = {{"dry_run"}, {"apply"}};
constexpr Variant kOutcomeVariants[] = {
    {"dry_run_ready"}, {"applied"}, {"conflict"}, {"rejected"}, {"outcome_uncertain"},
};

constexpr Field kAttemptFields[] = {
    {"tenant_id", &t_str},
    {"change_set_id", &t_str},
    {"change_set_digest", &t_hex32},
    {"idempotency_key", &t_str},
    {"kind", &t_write_back_mode},
    {"input_digest", &t_hex32},
    {"output_digest", &t_hex32},
    {"pre_source_version", &t_str},  // versions are texts, never numbers
    {"post_source_version", &t_str},
    {"applied_field_digest", &t_hex32},
    {"outcome", &t_write_back_outcome},
    {"effect_status", &t_write_back_effect_status},
    {"connector_observation_digest", &t_hex32},
    {"provenance_digest", &t_hex32},
};

}  // namespace

constinit const Enum kWriteBackMode{"WriteBackMode", Repr::External, {}, {}, kModeVariants};
constinit const Enum kWriteBackOutcome{"WriteBackOutcome", Repr::External, {}, {}, kOutcomeVariants};
constinit const Type t_write_back_mode{.k = K::Enum, .enm = &kWriteBackMode};
constinit const Type t_write_back_outcome{.k = K::Enum, .enm = &kWriteBackOutcome};
constinit const Record kWriteBackAttempt{"WriteBackAttempt", {}, kAttemptFields};
constinit const Type t_write_back_attempt{.k = K::Record, .rec = &kWriteBackAttempt};

}  // namespace ov::protocol::ingest
