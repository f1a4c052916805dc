// Fitting a decision head: submit a fit of a head kind over a dataset under a
// decision policy, a label regime, a record window and an optimiser setting,
// or ask after a submitted fit by its job id. The operation is tagged by "op"
// inside its own map, one level below the params' own key "op".
//
// Form only: tenant, idempotency key and gold-set digest are carried as given
// (no length, alphabet or hex form checked), and no field is related to
// another. A bandit label passes over whatever stands beside its tag, a gold-set
// digest included, and is written back as its tag alone.
#include "protocol/component/component.hpp"
#include "protocol/decision/decision.hpp"

namespace ov::protocol::decision {

using namespace ov::codec;

namespace {

constexpr Field kFullLabelFields[] = {{"gold_set_digest", &t_str}};
constexpr Record kFullLabel{"FullLabel", "LabelRegime", kFullLabelFields};
constexpr Variant kRegimes[] = {
    {"full_label", "FullLabel", Form::Struct, nullptr, &kFullLabel},
    {"bandit_label", "BanditLabel"},
};

constexpr Field kRequestFields[] = {
    {"tenant_id", &t_str},
    {"idempotency_key", &t_str},
    {"head_kind", &t_head_kind},
    {"feature_schema", &component::t_component_dependency},
    {"policy", &t_decision_policy_ref},
    {"label_regime", &t_label_regime},
    {"window", &t_record_window},
    {"optimiser", &t_optimiser_spec},
    {"source", &t_dataset_source},
};

constexpr Field kSubmitFields[] = {{"request", &t_decision_fit_request}};
constexpr Field kStatusFields[] = {{"request", &t_decision_job_status_request}};
constexpr Record kSubmit{"Submit", "DecisionFitOp", kSubmitFields};
constexpr Record kStatus{"Status", "DecisionFitOp", kStatusFields};
constexpr Variant kOps[] = {
    {"submit", "Submit", Form::Struct, nullptr, &kSubmit},
    {"status", "Status", Form::Struct, nullptr, &kStatus},
};

constexpr Field kParamsFields[] = {{"op", &t_decision_fit_op}};

}  // namespace

constinit const Enum kLabelRegime{"LabelRegime", Repr::Internal, "regime", {}, kRegimes};
constinit const Type t_label_regime{.k = K::Enum, .enm = &kLabelRegime};
constinit const Record kDecisionFitRequest{"DecisionFitRequest", {}, kRequestFields};
constinit const Type t_decision_fit_request{.k = K::Record, .rec = &kDecisionFitRequest};
constinit const Enum kDecisionFitOp{"DecisionFitOp", Repr::Internal, "op", {}, kOps};
constinit const Type t_decision_fit_op{.k = K::Enum, .enm = &kDecisionFitOp};
constinit const Record kDecisionFit{"DecisionFit", "Method", kParamsFields, kDenyUnknown};

}  // namespace ov::protocol::decision
