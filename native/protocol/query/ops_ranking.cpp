// Ranking and fusion operators. `FuseRrf` nests whole operator lists, read and
// written like the operators of a plan, to any depth the input holds.
#include "protocol/query/query.hpp"

namespace ov::protocol::query {

using namespace ov::codec;

namespace {

constexpr std::uint8_t kBody = kSeqForm;

// 32-bit floats are read from any integer or float (a 64-bit one rounded to
// nearest) and written as 32-bit floats.
constexpr Type t_f32_list{K::List, &t_f32};
constexpr Type t_branches{K::List, &t_op_list};

constexpr Field kRankFields[] = {{"query", &t_f32_list}};
constexpr Field kRankEmbedFields[] = {{"text", &t_str}};
constexpr Field kRankNodeDistanceFields[] = {{"center", &t_str}};
constexpr Field kRankMmrFields[] = {{"lambda", &t_f32}, {"k", &t_usize}};
constexpr Field kRankTextFields[] = {{"query", &t_str}};
constexpr Field kFuseRrfFields[] = {{"branches", &t_branches}, {"k", &t_f32}};

}  // namespace

constinit const Record kOpRank{"Rank", "Op", kRankFields, kBody};
constinit const Record kOpRankEmbed{"RankEmbed", "Op", kRankEmbedFields, kBody};
constinit const Record kOpRankNodeDistance{"RankNodeDistance", "Op", kRankNodeDistanceFields, kBody};
constinit const Record kOpRankMentions{"RankMentions", "Op", {}, kBody};  // an empty body, never a bare name
constinit const Record kOpRankMmr{"RankMmr", "Op", kRankMmrFields, kBody};
constinit const Record kOpRankText{"RankText", "Op", kRankTextFields, kBody};
constinit const Record kOpFuseRrf{"FuseRrf", "Op", kFuseRrfFields, kBody};

}  // namespace ov::protocol::query
