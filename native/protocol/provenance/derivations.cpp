// Coverage derivations: how a required item came to be covered, through a chain
// of derivation edges, each stepping from a narrower term to a broader one.
//
// A premise and the edge it rests on share one class of fact (`FactClass`).
//
// All records are strict and may arrive as the sequence of their values. Texts
// are carried as given (any UTF-8, no bound). The lists are capped, and a list
// over its cap is refused before any element is read.
#include "protocol/provenance/provenance.hpp"

namespace ov::protocol::provenance {

using namespace ov::codec;

namespace {

constexpr Variant kFactClasses[] = {
    {"definition", "Definition"},
    {"claim", "Claim"},
    {"observation", "Observation"},
    {"proof", "Proof"},
};

constexpr Field kComponentClassificationFields[] = {{"component_id", &t_str}};
constexpr Record kComponentClassification{"ComponentClassification", "EdgeSource", kComponentClassificationFields};

// The variant without fields ignores whatever other entries its map holds.
constexpr Variant kEdgeSources[] = {
    {"native_ontology", "NativeOntology"},
    {"component_classification", "ComponentClassification", Form::Struct, nullptr, &kComponentClassification},
};

constexpr Field kDerivationEdgeFields[] = {
    {"narrower", &t_str},
    {"broader", &t_str},
    {"source", &t_edge_source},
    {"class", &t_fact_class},
};

// `covered_by` may be left off the end of the sequence form; absent, it is
// written as nil under its key.
constexpr Field kCoverageDerivationFields[] = {
    {"required", &t_str},
    {"covered_by", &t_opt_str, Presence::Default},
    {"chain", &t_derivation_chain},
};

}  // namespace

constinit const Enum kFactClass{"FactClass", Repr::External, {}, {}, kFactClasses};
constinit const Enum kEdgeSource{"EdgeSource", Repr::Internal, "edge", {}, kEdgeSources};
constinit const Record kDerivationEdge{"DerivationEdge", {}, kDerivationEdgeFields};
constinit const Record kCoverageDerivation{"CoverageDerivation", {}, kCoverageDerivationFields};

constinit const Type t_fact_class{.k = K::Enum, .enm = &kFactClass};
constinit const Type t_edge_source{.k = K::Enum, .enm = &kEdgeSource};
constinit const Type t_derivation_edge{.k = K::Record, .rec = &kDerivationEdge};
constinit const Type t_derivation_chain{.k = K::List, .sub = &t_derivation_edge, .n = kChainLimit};
constinit const Type t_coverage_derivation{.k = K::Record, .rec = &kCoverageDerivation};
constinit const Type t_coverage_derivation_list{.k = K::List, .sub = &t_coverage_derivation, .n = kDerivationsLimit};

}  // namespace ov::protocol::provenance
