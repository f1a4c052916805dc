// The feature steps of a mining pipeline. No step runs here: a list of steps is
// read, checked for form and written back. Steps may repeat and come in any
// order; the embedding method is any text and no count has a bound of its own.
#include "protocol/data_science/data_science.hpp"

namespace ov::protocol::data_science {

using namespace ov::codec;

namespace {

// Every setting has a default (the preset, canonical MessagePack), so a step of
// the tag alone is a full embedding and a short sequence leaves the rest at
// their defaults. The six sizes say "usize" in refusals, the seed "u64".
constexpr Field kEmbeddingFields[] = {
    {"method", &t_str, Presence::Default, Skip::Never, 0, {}, "\xa6" "fastrp"},
    {"dim", &t_usize, Presence::Default, Skip::Never, 0, {}, "\x40"},             // 64
    {"iterations", &t_usize, Presence::Default, Skip::Never, 0, {}, "\x03"},      // 3
    {"walk_length", &t_usize, Presence::Default, Skip::Never, 0, {}, "\x28"},     // 40
    {"walks_per_node", &t_usize, Presence::Default, Skip::Never, 0, {}, "\x0a"},  // 10
    {"window", &t_usize, Presence::Default, Skip::Never, 0, {}, "\x05"},          // 5
    {"epochs", &t_usize, Presence::Default, Skip::Never, 0, {}, "\x05"},          // 5
    {"seed", &t_u64, Presence::Default, Skip::Never, 0, {}, "\x07"},              // 7
};

}  // namespace

// Beside the tag: a map whose keys name fields or indexes 0 to 7 (others skipped
// with their values), or the sequence of at most eight values.
constinit const Record kFeatureEmbedding{"Embedding", "FeatureStep", kEmbeddingFields, kSeqForm};

namespace {

// The two steps without settings ignore other map entries and refuse any
// sequence element after the tag.
constexpr Variant kFeatureSteps[] = {
    {"embedding", "Embedding", Form::Struct, nullptr, &kFeatureEmbedding},
    {"node_vector", "NodeVector"},
    {"normalize", "Normalize"},
};

}  // namespace

// Internally tagged by "step": a map holding the tag anywhere beside the fields,
// or a sequence whose first element is the tag; the tag names the variant
// (case-sensitive) or gives its index. Written with the tag entry first.
constinit const Enum kFeatureStep{"FeatureStep", Repr::Internal, "step", {}, kFeatureSteps};
constinit const Type t_feature_step{K::Enum, nullptr, 0, {}, nullptr, &kFeatureStep};
constinit const Type t_feature_steps{K::List, &t_feature_step};

}  // namespace ov::protocol::data_science
