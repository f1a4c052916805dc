// The PolicyEvolution operation: put a policy capability, commit a capture,
// register a model policy version, commit a training run or a policy
// evaluation, or get one stored record by its id.
//
// `PolicyEvolutionOp` is tagged by "op" inside its own map (wherever the tag
// stands) or by the first element of its sequence, so the params read
// {"op": {"op": name, "request": payload}}: the outer key is the params' field,
// the inner one the tag. Every body holds the one field `request` and refuses
// other keys; the params arrive only as a map.
#include "protocol/evolution/evolution.hpp"

#include "protocol/component/component.hpp"

namespace ov::protocol::evolution {

using namespace ov::codec;

namespace {

constexpr Type t_opaque_id{.k = K::Id, .n = 1024, .label = "opaque id"};

constexpr Field kGetFields[] = {{"record_id", &t_opaque_id}};

constexpr Field kPutCapabilityOp[] = {{"request", &component::t_open_weight_policy_capability}};
constexpr Field kCommitCaptureOp[] = {{"request", &t_policy_capture}};
constexpr Field kRegisterVersionOp[] = {{"request", &t_model_policy_version}};
constexpr Field kCommitTrainingRunOp[] = {{"request", &t_training_run}};
constexpr Field kCommitEvaluationOp[] = {{"request", &t_policy_evaluation}};
constexpr Field kGetOp[] = {{"request", &t_policy_record_get_request}};

constexpr Record kPutCapability{"PutCapability", "PolicyEvolutionOp", kPutCapabilityOp};
constexpr Record kCommitCapture{"CommitCapture", "PolicyEvolutionOp", kCommitCaptureOp};
constexpr Record kRegisterVersion{"RegisterModelPolicyVersion", "PolicyEvolutionOp", kRegisterVersionOp};
constexpr Record kCommitTrainingRun{"CommitTrainingRun", "PolicyEvolutionOp", kCommitTrainingRunOp};
constexpr Record kCommitEvaluation{"CommitPolicyEvaluation", "PolicyEvolutionOp", kCommitEvaluationOp};
constexpr Record kGet{"Get", "PolicyEvolutionOp", kGetOp};

constexpr Variant kOps[] = {
    {"put_capability", "PutCapability", Form::Struct, nullptr, &kPutCapability},
    {"commit_capture", "CommitCapture", Form::Struct, nullptr, &kCommitCapture},
    {"register_model_policy_version", "RegisterModelPolicyVersion", Form::Struct, nullptr, &kRegisterVersion},
    {"commit_training_run", "CommitTrainingRun", Form::Struct, nullptr, &kCommitTrainingRun},
    {"commit_policy_evaluation", "CommitPolicyEvaluation", Form::Struct, nullptr, &kCommitEvaluation},
    {"get", "Get", Form::Struct, nullptr, &kGet},
};

constexpr Field kParamsFields[] = {{"op", &t_policy_evolution_op}};

}  // namespace

constinit const Record kPolicyRecordGetRequest{"PolicyRecordGetRequest", {}, kGetFields};
constinit const Type t_policy_record_get_request{.k = K::Record, .rec = &kPolicyRecordGetRequest};
constinit const Enum kPolicyEvolutionOp{"PolicyEvolutionOp", Repr::Internal, "op", {}, kOps};
constinit const Type t_policy_evolution_op{.k = K::Enum, .enm = &kPolicyEvolutionOp};
constinit const Record kPolicyEvolution{"PolicyEvolution", "Method", kParamsFields, kDenyUnknown};

}  // namespace ov::protocol::evolution
