// How a decision was reached, as its record classifies it: the question asked,
// the kind of resolution, the class of evidence and of derivation, and how
// faithful the kept trace is. The four classifications are plain names;
// `proof` names both an evidence class and a derivation class, and each field
// takes only its own set.
#include "protocol/decision/decision.hpp"

namespace ov::protocol::decision {

using namespace ov::codec;

namespace {

constexpr Variant kQuestions[] = {{"assemble"}};
constexpr Variant kResolutionKinds[] = {
    {"constraint"}, {"entailment"}, {"optimization"}, {"statistical"}, {"abstention"},
};
constexpr Variant kEvidenceClasses[] = {{"proof"}, {"observation"}, {"claim"}};
constexpr Variant kDerivationClasses[] = {{"proof"}};

// A truncated trace names the steps it dropped (at most 16 texts, the list
// refused from its announced length before any text is read); a full one says
// nothing more and passes other entries of its map over.
constexpr Type t_dropped{.k = K::List, .sub = &t_str, .n = 16};
constexpr Field kTruncatedFields[] = {{"dropped", &t_dropped}};
constexpr Record kTruncated{"Truncated", "TraceFidelity", kTruncatedFields};
constexpr Variant kFidelities[] = {
    {"full_step", "FullStep"},
    {"truncated", "Truncated", Form::Struct, nullptr, &kTruncated},
};

}  // namespace

constinit const Enum kDecisionQuestion{"DecisionQuestion", Repr::External, {}, {}, kQuestions};
constinit const Enum kResolutionKind{"ResolutionKind", Repr::External, {}, {}, kResolutionKinds};
constinit const Enum kEvidenceClass{"EvidenceClass", Repr::External, {}, {}, kEvidenceClasses};
constinit const Enum kDerivationClass{"DerivationClass", Repr::External, {}, {}, kDerivationClasses};
constinit const Type t_decision_question{.k = K::Enum, .enm = &kDecisionQuestion};
constinit const Type t_resolution_kind{.k = K::Enum, .enm = &kResolutionKind};
constinit const Type t_evidence_class{.k = K::Enum, .enm = &kEvidenceClass};
constinit const Type t_derivation_class{.k = K::Enum, .enm = &kDerivationClass};

constinit const Enum kTraceFidelity{"TraceFidelity", Repr::Internal, "fidelity", {}, kFidelities};
constinit const Type t_trace_fidelity{.k = K::Enum, .enm = &kTraceFidelity};

}  // namespace ov::protocol::decision
