// Parameters of frequent-pattern mining: association rules over transactions,
// sequential patterns over ordered sequences, and frequent subgraphs among the
// nodes of one label. The input comes inline (lists of item names) or from the
// graph through a source record; both may be given and neither is checked
// against the other. Supports and confidences have no range, `max_edges` may
// be 0.
#include "protocol/ingest/ingest.hpp"
#include "protocol/mining/mining.hpp"

namespace ov::protocol::mining {

using namespace ov::codec;
using namespace std::string_view_literals;  // presets hold zero bytes

namespace {

// Where the sequences of a sequence mining request come from: the fields of
// the association miner's transaction source, under its own name.
constexpr Field kSequenceSourceFields[] = {
    {"node_label", &t_str},
    {.name = "direction", .type = &t_str, .presence = Presence::Default, .preset = "\xa3" "out"},
    {"item_field", &t_opt_str, Presence::Default, Skip::IfAbsent},
    {"relation", &t_opt_str, Presence::Default, Skip::IfAbsent},
    {"limit", &t_usize, Presence::Default, Skip::IfZero},
};

constexpr Variant kAssociateAlgorithms[] = {{"fpgrowth"}, {"apriori"}, {"eclat"}};
constexpr Variant kSequenceAlgorithms[] = {{"prefixspan"}, {"gsp"}};
constexpr Variant kSubgraphAlgorithms[] = {{"gspan"}, {"motif"}};

}  // namespace

constinit const Record kSequenceSource{"SequenceSource", {}, kSequenceSourceFields, kSeqForm};
constinit const Type t_sequence_source{.k = K::Record, .rec = &kSequenceSource};
constinit const Type t_opt_sequence_source{K::Opt, &t_sequence_source};

constinit const Enum kAssociateAlgorithm{"AssociateAlgorithm", Repr::External, {}, {}, kAssociateAlgorithms};
constinit const Enum kSequenceAlgorithm{"SequenceAlgorithm", Repr::External, {}, {}, kSequenceAlgorithms};
constinit const Enum kSubgraphAlgorithm{"SubgraphAlgorithm", Repr::External, {}, {}, kSubgraphAlgorithms};
constinit const Type t_associate_algorithm{.k = K::Enum, .enm = &kAssociateAlgorithm};
constinit const Type t_sequence_algorithm{.k = K::Enum, .enm = &kSequenceAlgorithm};
constinit const Type t_subgraph_algorithm{.k = K::Enum, .enm = &kSubgraphAlgorithm};

namespace {

// The association params alone leave out what reads back the same: an empty
// transaction list, an absent source and a false `as_claim`.
constexpr Field kMineAssociateFields[] = {
    {"transactions", &t_text_rows, Presence::Default, Skip::IfEmpty},
    {"source", &ingest::t_opt_transaction_source, Presence::Optional, Skip::IfAbsent},
    kMinSupport,
    defaulted("min_confidence", t_f64, "\xcb\x3f\xe0\x00\x00\x00\x00\x00\x00"sv),  // 0.5
    algorithm_field(t_associate_algorithm, "\xa8" "fpgrowth"),
    kWriteback,
    {"as_claim", &t_bool, Presence::Default, Skip::IfFalse},
};
constexpr Field kMineSequenceFields[] = {
    defaulted("sequences", t_text_rows),
    source_field(t_opt_sequence_source),
    kMinSupport,
    algorithm_field(t_sequence_algorithm, "\xaa" "prefixspan"),
    kWriteback,
    kAsClaim,
};
constexpr Field kMineSubgraphFields[] = {
    kLabel,
    kMinSupport,
    defaulted("max_edges", t_usize, "\x03"),
    algorithm_field(t_subgraph_algorithm, "\xa5" "gspan"),
    kWriteback,
    kAsClaim,
};

}  // namespace

constinit const Record kMineAssociate{"MineAssociate", "Method", kMineAssociateFields, kParams};
constinit const Record kMineSequence{"MineSequence", "Method", kMineSequenceFields, kParams};
constinit const Record kMineSubgraph{"MineSubgraph", "Method", kMineSubgraphFields, kParams};

}  // namespace ov::protocol::mining
