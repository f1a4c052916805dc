// The DecisionEval operation: submit the evaluation of a candidate against
// labelled or logged data (by off-policy estimators or by replay), or ask after
// evaluation jobs and their receipts. The params are the one field "op" whose
// value is the operation, itself tagged by "op" inside its own map, each
// operation's payload under "request". Tenants, idempotency keys and digests
// are carried as given: no form is checked, so a digest travels exactly as sent.
#include "protocol/decision/decision.hpp"

namespace ov::protocol::decision {

using namespace ov::codec;

namespace {

// Estimators by name (or a one-entry map from the name or its index to nil or
// an empty map); at most eight, in the order given, repeats kept.
constexpr Variant kEstimators[] = {
    {"ips"}, {"clipped_ips"}, {"snips"}, {"switch"}, {"doubly_robust"},
};

}  // namespace

constinit const Enum kOffPolicyEstimator{"OffPolicyEstimator", Repr::External, {}, {}, kEstimators};
constinit const Type t_off_policy_estimator{.k = K::Enum, .enm = &kOffPolicyEstimator};

namespace {

constexpr Type t_estimators{.k = K::List, .sub = &t_off_policy_estimator, .n = 8};

// A missing `gold_set_digest` is none and a missing `mode` is off-policy, in a
// map or at the end of a sequence; both are always written.
constexpr Field kEvalRequestFields[] = {
    {"tenant_id", &t_str},
    {"idempotency_key", &t_str},
    {"candidate", &t_eval_candidate},
    {"policy", &t_decision_policy_ref},
    {"estimators", &t_estimators},
    {"gold_set_digest", &t_opt_str, Presence::Default},
    {"window", &t_record_window},
    {"source", &t_dataset_source},
    {.name = "mode", .type = &t_eval_mode, .presence = Presence::Default, .preset = "\x81\xa4" "mode\xaa" "off_policy"},
};

}  // namespace

constinit const Record kDecisionEvalRequest{"DecisionEvalRequest", {}, kEvalRequestFields};
constinit const Type t_decision_eval_request{.k = K::Record, .rec = &kDecisionEvalRequest};

namespace {

constexpr Field kSubmitFields[] = {{"request", &t_decision_eval_request}};
constexpr Field kStatusFields[] = {{"request", &t_decision_job_status_request}};
constexpr Field kReceiptFields[] = {{"request", &t_decision_receipt_get_request}};
constexpr Field kReceiptsFields[] = {{"request", &t_decision_receipt_list_request}};
constexpr Field kTimelineFields[] = {{"request", &t_decision_receipt_timeline_request}};

constexpr Record kSubmit{"Submit", "DecisionEvalOp", kSubmitFields};
constexpr Record kStatus{"Status", "DecisionEvalOp", kStatusFields};
constexpr Record kReceipt{"Receipt", "DecisionEvalOp", kReceiptFields};
constexpr Record kReceipts{"Receipts", "DecisionEvalOp", kReceiptsFields};
constexpr Record kTimeline{"Timeline", "DecisionEvalOp", kTimelineFields};

constexpr Variant kOps[] = {
    {"submit", "Submit", Form::Struct, nullptr, &kSubmit},
    {"status", "Status", Form::Struct, nullptr, &kStatus},
    {"receipt", "Receipt", Form::Struct, nullptr, &kReceipt},
    {"receipts", "Receipts", Form::Struct, nullptr, &kReceipts},
    {"timeline", "Timeline", Form::Struct, nullptr, &kTimeline},
};

constexpr Field kParamsFields[] = {{"op", &t_decision_eval_op}};

}  // namespace

constinit const Enum kDecisionEvalOp{"DecisionEvalOp", Repr::Internal, "op", {}, kOps};
constinit const Type t_decision_eval_op{.k = K::Enum, .enm = &kDecisionEvalOp};
constinit const Record kDecisionEval{"DecisionEval", "Method", kParamsFields, kDenyUnknown};

}  // namespace ov::protocol::decision
