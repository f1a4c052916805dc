// One analytics job as a client submits it: the graph, who asks and why, its
// priority and deadline, its resource quotas, where it may run, how often and
// how fast it is retried, and what it computes.
//
// Only the form is checked: no text is bounded, the deadline meets no clock,
// and priority, quotas and attempts keep whatever value was sent (0 attempts
// included). Keys the record does not declare are skipped; the sequence form
// must hold all sixteen values, since the last one, `kind`, is required.
#include "protocol/analytics/analytics.hpp"

namespace ov::protocol::analytics {

using namespace ov::codec;

namespace {

constexpr Presence D = Presence::Default;
constexpr Type t_opt_i64_value{K::Opt, &t_i64};

constexpr Field kSubmitJobSpecFields[] = {
    {"graph", &t_str},
    {"tenant", &t_str, D},
    {"actor", &t_str, D},
    {"purpose", &t_str, D},
    {"priority", &t_i32, D},
    // The optional values default to none, also off the end of the sequence
    // form, and are written as nil.
    {"deadline_unix_ms", &t_opt_i64_value, D},
    {"quota_cpu_ms", &t_opt_u64, D},
    {"memory_bytes", &t_opt_u64, D},
    {"io_bytes", &t_opt_u64, D},
    {"output_bytes", &t_opt_u64, D},
    {"worker_pool", &t_str, D},
    {"worker_region", &t_str, D},
    {"required_capabilities", &t_str_list, D},
    {.name = "max_attempts", .type = &t_u32, .presence = D, .preset = "\x01"},
    {"backoff_ms", &t_u64, D},
    {"kind", &t_job_kind},
};

}  // namespace

constinit const Record kSubmitJobSpec{"SubmitJobSpec", {}, kSubmitJobSpecFields, kSeqForm};
constinit const Type t_submit_job_spec{.k = K::Record, .rec = &kSubmitJobSpec};

}  // namespace ov::protocol::analytics
