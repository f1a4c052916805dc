// The data a decision head is fitted or evaluated on: a labelled dataset carried
// inline in the request, or the logged decisions of one question, named by its
// id. A dataset holds its feature names, the fixed-point scale of every item's
// features, its items and whether it was made synthetically.
//
// Form only: the feature schema digest and the question id are carried as
// given, the schema version means nothing here, and no list is related to
// another (an item's features need not number candidates times feature names).
#include "protocol/decision/decision.hpp"
#include "protocol/solver/solver.hpp"

namespace ov::protocol::decision {

using namespace ov::codec;

namespace {

constexpr Type t_feature_names{.k = K::List, .sub = &t_str, .n = 32};

constexpr Field kDatasetFields[] = {
    {"schema_version", &t_u16},
    {"feature_schema_digest", &t_str},
    {"feature_names", &t_feature_names},
    {"scale", &solver::t_quantised_scale},
    {"items", &t_labelled_items},
    {"synthetic", &t_bool},
};

// Each source is a record of one field beside the "source" tag.
constexpr Field kInlineFields[] = {{"dataset", &t_labelled_dataset}};
constexpr Field kLoggedFields[] = {{"question_id", &t_str}};
constexpr Record kInline{"Inline", "DatasetSource", kInlineFields};
constexpr Record kLogged{"Logged", "DatasetSource", kLoggedFields};
constexpr Variant kSources[] = {
    {"inline", "Inline", Form::Struct, nullptr, &kInline},
    {"logged", "Logged", Form::Struct, nullptr, &kLogged},
};

}  // namespace

constinit const Type t_labelled_items{.k = K::List, .sub = &t_labelled_item, .n = 4096};
constinit const Record kLabelledDataset{"LabelledDataset", {}, kDatasetFields};
constinit const Type t_labelled_dataset{.k = K::Record, .rec = &kLabelledDataset};
constinit const Enum kDatasetSource{"DatasetSource", Repr::Internal, "source", {}, kSources};
constinit const Type t_dataset_source{.k = K::Enum, .enm = &kDatasetSource};

}  // namespace ov::protocol::decision
