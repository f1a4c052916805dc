// The analytics-job protocol: clients submit, look up, cancel and resume jobs;
// workers claim them and, under the lease they hold, renew it, checkpoint,
// stage a result, publish, fail or cancel.
//
// The operation is externally tagged (a one-entry map from its name, or its
// index, to its payload); every operation carries a payload. A payload skips
// keys it does not declare and may arrive as the sequence of its values. Lease
// lengths, epochs and progress are carried as sent: the worker's figures are
// its own claims, checked by whoever holds the lease records.
#include "protocol/analytics/analytics.hpp"

namespace ov::protocol::analytics {

using namespace ov::codec;

namespace {

constexpr Presence D = Presence::Default;

// A field has the same type in every operation that carries it.
constexpr Field kJobId{"job_id", &t_str};
constexpr Field kWorker{"worker_instance", &t_str};
constexpr Field kLeaseEpoch{"lease_epoch", &t_u64};
constexpr Field kLeaseMs{.name = "lease_ms", .type = &t_u64, .presence = D, .preset = "\xcd\xea\x60"};  // 60000

constexpr Field kJobIdFields[] = {kJobId};
constexpr Field kClaimFields[] = {
    {"worker_instance", &t_str, D},  // the empty text when left out
    {"capabilities", &t_str_list, D},
    kLeaseMs,
};
constexpr Field kRenewFields[] = {kJobId, kWorker, kLeaseEpoch, kLeaseMs};
constexpr Field kCheckpointFields[] = {
    kJobId, kWorker, kLeaseEpoch,
    {"progress", &t_f64},  // any number, kept as sent
    {"stage", &t_str},
    {"state_ref", &t_opt_str, D},  // none when left out or nil; written as nil
};
constexpr Field kStageFields[] = {kJobId, kWorker, kLeaseEpoch, {"result", &t_job_result}};
constexpr Field kLeaseFields[] = {kJobId, kWorker, kLeaseEpoch};
constexpr Field kFailFields[] = {kJobId, kWorker, kLeaseEpoch, {"reason_code", &t_str}};

constexpr std::uint8_t kPayload = kSeqForm;  // unknown keys skipped

}  // namespace

constinit const Record kJobOpStatus{"Status", "JobOp", kJobIdFields, kPayload};
constinit const Record kJobOpCancel{"Cancel", "JobOp", kJobIdFields, kPayload};
constinit const Record kJobOpResume{"Resume", "JobOp", kJobIdFields, kPayload};
constinit const Record kJobOpWorkerClaim{"WorkerClaim", "JobOp", kClaimFields, kPayload};
constinit const Record kJobOpWorkerRenew{"WorkerRenew", "JobOp", kRenewFields, kPayload};
constinit const Record kJobOpWorkerCheckpoint{"WorkerCheckpoint", "JobOp", kCheckpointFields, kPayload};
constinit const Record kJobOpWorkerStage{"WorkerStage", "JobOp", kStageFields, kPayload};
constinit const Record kJobOpWorkerPublish{"WorkerPublish", "JobOp", kLeaseFields, kPayload};
constinit const Record kJobOpWorkerFail{"WorkerFail", "JobOp", kFailFields, kPayload};
constinit const Record kJobOpWorkerCancel{"WorkerCancel", "JobOp", kLeaseFields, kPayload};

namespace {

constexpr Variant kJobOps[] = {
    {"Submit", {}, Form::Newtype, &t_submit_job_spec},
    {"Status", {}, Form::Struct, nullptr, &kJobOpStatus},
    {"Cancel", {}, Form::Struct, nullptr, &kJobOpCancel},
    {"Resume", {}, Form::Struct, nullptr, &kJobOpResume},
    {"WorkerClaim", {}, Form::Struct, nullptr, &kJobOpWorkerClaim},
    {"WorkerRenew", {}, Form::Struct, nullptr, &kJobOpWorkerRenew},
    {"WorkerCheckpoint", {}, Form::Struct, nullptr, &kJobOpWorkerCheckpoint},
    {"WorkerStage", {}, Form::Struct, nullptr, &kJobOpWorkerStage},
    {"WorkerPublish", {}, Form::Struct, nullptr, &kJobOpWorkerPublish},
    {"WorkerFail", {}, Form::Struct, nullptr, &kJobOpWorkerFail},
    {"WorkerCancel", {}, Form::Struct, nullptr, &kJobOpWorkerCancel},
};

}  // namespace

constinit const Enum kJobOp{"JobOp", Repr::External, {}, {}, kJobOps};
constinit const Type t_job_op{.k = K::Enum, .enm = &kJobOp};

namespace {
constexpr Field kAnalyticsJobFields[] = {{"op", &t_job_op}};
}  // namespace

// The params: a map holding `op` alone.
constinit const Record kAnalyticsJob{"AnalyticsJob", "Method", kAnalyticsJobFields, kDenyUnknown};

}  // namespace ov::protocol::analytics
