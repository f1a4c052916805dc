// What a listing or a search is narrowed to, and what a search looks for. The
// filter takes its lists and its result count as they come (no bound on either);
// an absent `required_source_revision` is written as nil. The probe is tagged by
// "probe": a canonical text with the model and preprocessing digests that must
// embed it (plain texts, not semantic digests), or a ready vector.
#include "protocol/semantic/index.hpp"

namespace ov::protocol::semantic {

using namespace ov::codec;

namespace {

constexpr Field kFilterFields[] = {
    {"source_entity_ids", &t_str_list},
    {"required_source_revision", &t_opt_str, Presence::Optional},
    {"max_results", &t_u32},
};

constexpr Field kCanonicalTextFields[] = {
    {"text", &t_str},
    {"model_digest", &t_str},
    {"preprocess_digest", &t_str},
};
constexpr Field kVectorFields[] = {{"vector", &t_semantic_vector}};
constexpr Record kCanonicalText{"CanonicalText", "SemanticSearchProbe", kCanonicalTextFields};
constexpr Record kVector{"Vector", "SemanticSearchProbe", kVectorFields};

constexpr Variant kProbes[] = {
    {"canonical_text", "CanonicalText", Form::Struct, nullptr, &kCanonicalText},
    {"vector", "Vector", Form::Struct, nullptr, &kVector},
};

}  // namespace

constinit const Record kSemanticIndexFilter{"SemanticIndexFilter", {}, kFilterFields};
constinit const Type t_semantic_index_filter{.k = K::Record, .rec = &kSemanticIndexFilter};

constinit const Enum kSemanticSearchProbe{"SemanticSearchProbe", Repr::Internal, "probe", {}, kProbes};
constinit const Type t_semantic_search_probe{.k = K::Enum, .enm = &kSemanticSearchProbe};

}  // namespace ov::protocol::semantic
