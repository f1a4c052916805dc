// The motif search operator: the `top` results of a search over one channel,
// for matches of a query shape, motif pairs or discords of a given length.
// Nothing is searched and no value range is checked.
#include "protocol/query/operators2.hpp"

namespace ov::protocol::query {

using namespace ov::codec;

namespace {

constexpr Type t_f64_list{K::List, &t_f64};

constexpr Field kLikeFields[] = {{"shape", &t_f64_list}};
constexpr Field kLengthFields[] = {{"length", &t_u64}};
constexpr Record kLike{"Like", "MotifSearch", kLikeFields, kLenient};
constexpr Record kPairs{"Pairs", "MotifSearch", kLengthFields, kLenient};
constexpr Record kDiscord{"Discord", "MotifSearch", kLengthFields, kLenient};
constexpr Variant kSearches[] = {
    {"like", "Like", Form::Struct, nullptr, &kLike},
    {"pairs", "Pairs", Form::Struct, nullptr, &kPairs},
    {"discord", "Discord", Form::Struct, nullptr, &kDiscord},
};

}  // namespace

constinit const Enum kMotifSearch{"MotifSearch", Repr::External, {}, {}, kSearches};
constinit const Type t_motif_search{.k = K::Enum, .enm = &kMotifSearch};

namespace {
constexpr Field kMotifOpFields[] = {
    {"channel", &t_str},
    {"search", &t_motif_search},
    {"top", &t_u64},
    {"seed", &t_u64, Presence::Default},  // 0 when absent; always written
};
}  // namespace

constinit const Record kMotifOp{"MotifOp", {}, kMotifOpFields, kLenient};
constinit const Type t_motif_op{.k = K::Record, .rec = &kMotifOp};

namespace {
constexpr Field kMotifFields[] = {{"spec", &t_motif_op}};
}  // namespace

constinit const Record kOpMotif{"Motif", "Op", kMotifFields, kLenient};

}  // namespace ov::protocol::query
