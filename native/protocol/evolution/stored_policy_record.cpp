// The PolicyEvolutionStore operation: one stored policy-evolution record, an
// envelope naming the record, its tenant, who recorded it and when, around one
// artefact. The envelope's texts are plain (no alphabet, no bound, empty
// allowed), unlike the identifiers inside the artefacts; the recording clock is
// the caller's and is carried as sent.
//
// `PolicyEvolutionRecord` is tagged by "kind" inside its own map or by the first
// element of its sequence; every kind holds the one field `record` and refuses
// other keys. The params arrive only as a map.
#include "protocol/evolution/evolution.hpp"

#include "protocol/component/component.hpp"

namespace ov::protocol::evolution {

using namespace ov::codec;

namespace {

constexpr Field kCapabilityKind[] = {{"record", &component::t_open_weight_policy_capability}};
constexpr Field kCaptureKind[] = {{"record", &t_policy_capture}};
constexpr Field kVersionKind[] = {{"record", &t_model_policy_version}};
constexpr Field kTrainingRunKind[] = {{"record", &t_training_run}};
constexpr Field kEvaluationKind[] = {{"record", &t_policy_evaluation}};

constexpr Record kCapability{"Capability", "PolicyEvolutionRecord", kCapabilityKind};
constexpr Record kCapture{"Capture", "PolicyEvolutionRecord", kCaptureKind};
constexpr Record kVersion{"ModelPolicyVersion", "PolicyEvolutionRecord", kVersionKind};
constexpr Record kTrainingRunRecord{"TrainingRun", "PolicyEvolutionRecord", kTrainingRunKind};
constexpr Record kEvaluation{"PolicyEvaluation", "PolicyEvolutionRecord", kEvaluationKind};

constexpr Variant kKinds[] = {
    {"capability", "Capability", Form::Struct, nullptr, &kCapability},
    {"capture", "Capture", Form::Struct, nullptr, &kCapture},
    {"model_policy_version", "ModelPolicyVersion", Form::Struct, nullptr, &kVersion},
    {"training_run", "TrainingRun", Form::Struct, nullptr, &kTrainingRunRecord},
    {"policy_evaluation", "PolicyEvaluation", Form::Struct, nullptr, &kEvaluation},
};

constexpr Field kStoredFields[] = {
    {"record_id", &t_str},
    {"tenant_id", &t_str},
    {"recorded_by", &t_str},
    {"recorded_at_ms", &t_u64},
    {"record", &t_policy_evolution_record},
};

constexpr Field kParamsFields[] = {{"request", &t_stored_policy_record}};

}  // namespace

constinit const Enum kPolicyEvolutionRecord{"PolicyEvolutionRecord", Repr::Internal, "kind", {}, kKinds};
constinit const Type t_policy_evolution_record{.k = K::Enum, .enm = &kPolicyEvolutionRecord};
constinit const Record kStoredPolicyRecord{"StoredPolicyRecord", {}, kStoredFields};
constinit const Type t_stored_policy_record{.k = K::Record, .rec = &kStoredPolicyRecord};
constinit const Record kPolicyEvolutionStore{"PolicyEvolutionStore", "Method", kParamsFields, kDenyUnknown};

}  // namespace ov::protocol::evolution
