// What an analytics job computes: association rules over a list of transactions,
// or a program optimisation whose request travels as an embedded MessagePack
// document that is carried as bytes and never opened here.
//
// The mining thresholds and the algorithm name are carried as given: no range
// applies, and the algorithm is free text (not the closed list of the mining
// operation of the same name). A payload skips keys it does not declare and may
// arrive as the sequence of its values; every field is written, defaults too.
#include "protocol/analytics/analytics.hpp"

namespace ov::protocol::analytics {

using namespace ov::codec;

namespace {

// One inner list of item names per transaction; neither level is bounded.
constexpr Type t_transactions{K::List, &t_str_list};

constexpr Field kMineAssociateFields[] = {
    {"transactions", &t_transactions},
    {.name = "min_support", .type = &t_f64, .presence = Presence::Default,
     .preset = std::string_view{"\xcb\x3f\xb9\x99\x99\x99\x99\x99\x9a", 9}},  // 0.1
    {.name = "min_confidence", .type = &t_f64, .presence = Presence::Default,
     .preset = std::string_view{"\xcb\x3f\xe0\x00\x00\x00\x00\x00\x00", 9}},  // 0.5
    {.name = "algorithm", .type = &t_str, .presence = Presence::Default, .preset = "\xa8" "fpgrowth"},
};
// Bytes, a text (its UTF-8) or a sequence of byte values; written as bin.
constexpr Field kProgramOptimizeFields[] = {{"request_msgpack", &t_bin}};

}  // namespace

constinit const Record kJobKindMineAssociate{"MineAssociate", "JobKind", kMineAssociateFields, kSeqForm};
constinit const Record kJobKindProgramOptimize{"ProgramOptimize", "JobKind", kProgramOptimizeFields, kSeqForm};

namespace {

constexpr Variant kJobKinds[] = {
    {"MineAssociate", {}, Form::Struct, nullptr, &kJobKindMineAssociate},
    {"ProgramOptimize", {}, Form::Struct, nullptr, &kJobKindProgramOptimize},
};

}  // namespace

constinit const Enum kJobKind{"JobKind", Repr::External, {}, {}, kJobKinds};
constinit const Type t_job_kind{.k = K::Enum, .enm = &kJobKind};

}  // namespace ov::protocol::analytics
