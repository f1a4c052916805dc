// The operations on the decision log, one per request: commit a statistical
// decision record (with its evaluator when named), evaluate a recorded
// decision's outcome, get or verify a stored record, aggregate outcomes,
// compact a tenant's log under a decision policy, resolve an abstention, and
// apply a learning write. The operation is tagged by "op" inside its own map (or
// by the first element of a sequence), one level below the params' own key
// "op". Tenant and record identifiers are carried as given.
#include "protocol/component/component.hpp"
#include "protocol/decision/decision.hpp"
#include "protocol/evolution/evolution.hpp"
#include "protocol/retrieval/retrieval.hpp"

namespace ov::protocol::decision {

using namespace ov::codec;

namespace {

// The learning write of a `learn` operation, tagged by "write" inside its own
// map: a learn operation carries the key "write" twice, one level apart. It
// records a retrieval's outcome, asks for an adapter fit or a shadow generation's
// evaluation (each under "request"), or moves a generation or adapter pointer.
constexpr Field kRecordOutcomeFields[] = {{"outcome", &retrieval::t_retrieval_outcome}};
constexpr Field kMovePointerFields[] = {
    {"pointer", &component::t_pointer_ref},
    {"movement", &component::t_pointer_movement},
};
constexpr Field kFitAdapterFields[] = {{"request", &t_adapter_fit_request}};
constexpr Field kEvaluateGenerationFields[] = {{"request", &t_generation_eval_request}};
constexpr Record kRecordOutcome{"RecordOutcome", "LearningWrite", kRecordOutcomeFields};
constexpr Record kFitAdapter{"FitAdapter", "LearningWrite", kFitAdapterFields};
constexpr Record kEvaluateGeneration{"EvaluateGeneration", "LearningWrite", kEvaluateGenerationFields};
constexpr Record kMovePointer{"MovePointer", "LearningWrite", kMovePointerFields};
constexpr Variant kWrites[] = {
    {"record_outcome", "RecordOutcome", Form::Struct, nullptr, &kRecordOutcome},
    {"fit_adapter", "FitAdapter", Form::Struct, nullptr, &kFitAdapter},
    {"evaluate_generation", "EvaluateGeneration", Form::Struct, nullptr, &kEvaluateGeneration},
    {"move_pointer", "MovePointer", Form::Struct, nullptr, &kMovePointer},
};
constexpr Enum kLearningWrite{"LearningWrite", Repr::Internal, "write", {}, kWrites};
constexpr Type t_learning_write{.k = K::Enum, .enm = &kLearningWrite};

constexpr Field kCommitFields[] = {
    {"record", &t_statistical_decision_record},
    // who may evaluate the committed record, and until when; nil when none
    {"evaluator", &evolution::t_opt_named_evaluator, Presence::Default},
};
constexpr Field kEvaluateFields[] = {{"tenant_id", &t_str}, {"evaluation", &t_decision_outcome_evaluation}};
constexpr Field kRecordFields[] = {{"tenant_id", &t_str}, {"record_id", &t_str}};  // get and verify
constexpr Field kAggregateFields[] = {{"request", &t_outcome_aggregate_request}};
constexpr Field kCompactFields[] = {
    {"tenant_id", &t_str},
    {"policy", &t_decision_policy_ref},
    {"limit", &t_u32},
};
constexpr Field kResolveFields[] = {{"tenant_id", &t_str}, {"resolution", &t_abstention_resolution}};
constexpr Field kLearnFields[] = {{"tenant_id", &t_str}, {"write", &t_learning_write}};

constexpr Record kCommit{"Commit", "DecisionLogOp", kCommitFields};
constexpr Record kEvaluate{"Evaluate", "DecisionLogOp", kEvaluateFields};
constexpr Record kGet{"Get", "DecisionLogOp", kRecordFields};
constexpr Record kAggregate{"Aggregate", "DecisionLogOp", kAggregateFields};
constexpr Record kCompact{"Compact", "DecisionLogOp", kCompactFields};
constexpr Record kVerify{"Verify", "DecisionLogOp", kRecordFields};
constexpr Record kResolve{"Resolve", "DecisionLogOp", kResolveFields};
constexpr Record kLearn{"Learn", "DecisionLogOp", kLearnFields};

constexpr Variant kOps[] = {
    {"commit", "Commit", Form::Struct, nullptr, &kCommit},
    {"evaluate", "Evaluate", Form::Struct, nullptr, &kEvaluate},
    {"get", "Get", Form::Struct, nullptr, &kGet},
    {"aggregate", "Aggregate", Form::Struct, nullptr, &kAggregate},
    {"compact", "Compact", Form::Struct, nullptr, &kCompact},
    {"verify", "Verify", Form::Struct, nullptr, &kVerify},
    {"resolve", "Resolve", Form::Struct, nullptr, &kResolve},
    {"learn", "Learn", Form::Struct, nullptr, &kLearn},
};

constexpr Field kParamsFields[] = {{"op", &t_decision_log_op}};

}  // namespace

constinit const Enum kDecisionLogOp{"DecisionLogOp", Repr::Internal, "op", {}, kOps};
constinit const Type t_decision_log_op{.k = K::Enum, .enm = &kDecisionLogOp};
constinit const Record kDecisionLog{"DecisionLog", "Method", kParamsFields, kDenyUnknown};

}  // namespace ov::protocol::decision
