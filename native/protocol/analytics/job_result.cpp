// The tabular result a worker stages for an analytics job, and the manifest
// that says what it was computed from and with.
//
// Nothing relates the rows to the columns, and no digest, version or
// fingerprint is recomputed or checked: the codec carries them. Both records
// skip keys they do not declare and may arrive as the sequence of their values.
#include "protocol/analytics/analytics.hpp"
#include "protocol/work/work.hpp"

namespace ov::protocol::analytics {

using namespace ov::codec;

namespace {

constexpr Field kManifestFields[] = {
    {"input_dataset_ref", &t_str},
    {"input_content_digest", &t_str},
    {"input_snapshot_version", &t_u64},
    {"algorithm_ref", &t_str},
    {"params_digest", &t_str},
    {"implementation_version", &t_str},
    {"environment_version", &t_str},
    {"policy_fingerprint", &t_str},
};

}  // namespace

constinit const Record kJobReproducibilityManifest{"JobReproducibilityManifest", {}, kManifestFields, kSeqForm};
constinit const Type t_job_reproducibility_manifest{.k = K::Record, .rec = &kJobReproducibilityManifest};

namespace {

constexpr Presence D = Presence::Default;

// A row: an object whose keys are texts (str, or bin of valid UTF-8) and whose
// values are lenient JSON (a non-finite float becomes null, a later repeated
// key wins, the keys of nested objects must be str); written in key order.
constexpr Type t_row{K::StrMap, &t_plain_json_text_keys};
constexpr Type t_rows{K::List, &t_row};

constexpr Type t_opt_f64_value{K::Opt, &t_f64};
constexpr const Type* kPair[] = {&t_f64, &t_f64};
constexpr Type t_f64_pair{.k = K::Tuple, .subs = kPair};
constexpr Type t_opt_f64_pair{K::Opt, &t_f64_pair};

constexpr Field kJobResultFields[] = {
    {"schema_version", &t_u16},  // every version is carried; none is singled out
    {"dataset_ref", &t_str},
    {"content_digest", &t_str},
    {"schema", &work::t_job_result_columns},
    {"rows", &t_rows},
    // Defaulted also off the end of the sequence form; a nil list is refused.
    {"evidence_refs", &t_str_list, D},
    {"counterexample_refs", &t_str_list, D},
    {"uncertainty", &t_opt_f64_value, D},
    {"calibration", &t_opt_f64_pair, D},
    {"reproducibility", &t_job_reproducibility_manifest},
};

}  // namespace

constinit const Record kJobResult{"JobResult", {}, kJobResultFields, kSeqForm};
constinit const Type t_job_result{.k = K::Record, .rec = &kJobResult};

}  // namespace ov::protocol::analytics
