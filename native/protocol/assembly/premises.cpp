// Premise references: what a decision or a fact rests on, what kind of premise
// it is, and where it comes from.
//
// The origin is tagged by `provenance` beside its own fields (or given first in
// the sequence form); every origin refuses keys it does not declare and requires
// each of its fields. Digests, names and identifiers are free texts carried as
// given; the binding revision and the capacity epoch are unsigned integers.
#include "protocol/assembly/assembly.hpp"

#include "protocol/provenance/provenance.hpp"

namespace ov::protocol::assembly {

using namespace ov::codec;

namespace {

constexpr Field kNativeOntologyFields[] = {{"ontology_digest", &t_str}};
constexpr Field kPolicyFields[] = {{"policy_digest", &t_str}};
constexpr Field kPublisherFields[] = {{"component_id", &t_str}, {"definition_digest", &t_str}};
constexpr Field kConnectorPackFields[] = {
    {"connector", &t_str},
    {"binding_revision", &t_u64},
    {"pack_digest", &t_str},
    {"entry_digest", &t_str},
};
constexpr Field kClaimedMappingFields[] = {{"text_digest", &t_str}, {"producer", &t_str}};
constexpr Field kObservationFields[] = {{"evaluation_id", &t_str}};
constexpr Field kRequestFields[] = {{"field", &t_str}};
constexpr Field kSchemaSourceFields[] = {{"source_key", &t_str}, {"schema_digest", &t_str}};
constexpr Field kCapacityCellFields[] = {{"cell_id", &t_str}, {"epoch", &t_u64}};

constexpr Record kNativeOntology{"NativeOntology", "PremiseProvenance", kNativeOntologyFields};
constexpr Record kPolicy{"Policy", "PremiseProvenance", kPolicyFields};
constexpr Record kPublisher{"Publisher", "PremiseProvenance", kPublisherFields};
constexpr Record kConnectorPack{"ConnectorPack", "PremiseProvenance", kConnectorPackFields};
constexpr Record kClaimedMapping{"ClaimedMapping", "PremiseProvenance", kClaimedMappingFields};
constexpr Record kObservation{"Observation", "PremiseProvenance", kObservationFields};
constexpr Record kRequest{"Request", "PremiseProvenance", kRequestFields};
constexpr Record kSchemaSource{"SchemaSource", "PremiseProvenance", kSchemaSourceFields};
constexpr Record kCapacityCell{"CapacityCell", "PremiseProvenance", kCapacityCellFields};

constexpr Variant kProvenances[] = {
    {"native_ontology", "NativeOntology", Form::Struct, nullptr, &kNativeOntology},
    {"policy", "Policy", Form::Struct, nullptr, &kPolicy},
    {"publisher", "Publisher", Form::Struct, nullptr, &kPublisher},
    {"connector_pack", "ConnectorPack", Form::Struct, nullptr, &kConnectorPack},
    {"claimed_mapping", "ClaimedMapping", Form::Struct, nullptr, &kClaimedMapping},
    {"observation", "Observation", Form::Struct, nullptr, &kObservation},
    {"request", "Request", Form::Struct, nullptr, &kRequest},
    {"schema_source", "SchemaSource", Form::Struct, nullptr, &kSchemaSource},
    {"capacity_cell", "CapacityCell", Form::Struct, nullptr, &kCapacityCell},
};

// The class is the fact class the derivation edges use.
constexpr Field kPremiseRefFields[] = {
    {"subject", &t_str},
    {"fact", &t_str},
    {"class", &provenance::t_fact_class},
    {"provenance", &t_premise_provenance},
};

}  // namespace

constinit const Enum kPremiseProvenance{"PremiseProvenance", Repr::Internal, "provenance", {}, kProvenances};
constinit const Record kPremiseRef{"PremiseRef", {}, kPremiseRefFields};

constinit const Type t_premise_provenance{.k = K::Enum, .enm = &kPremiseProvenance};
constinit const Type t_premise_ref{.k = K::Record, .rec = &kPremiseRef};
constinit const Type t_premise_ref_list{.k = K::List, .sub = &t_premise_ref, .n = kPremisesLimit};

}  // namespace ov::protocol::assembly
