// The part of the graph an analytics operation reads: the label of its nodes,
// the direction of their edges (free text, "any" when left out), optionally the
// relation to follow, and a limit (0: none).
//
// The record is lenient about keys: names it does not know and field indexes
// past its four are skipped with their values, whatever those hold. Everything
// but `node_label` has a default, also off the end of the sequence form. The
// canonical form always writes `direction` and leaves out an absent relation
// (never nil) and a zero limit.
#include "protocol/analytics/analytics.hpp"

namespace ov::protocol::analytics {

using namespace ov::codec;

namespace {

constexpr Field kGraphSourceFields[] = {
    {"node_label", &t_str},
    // "any" when left out; nil itself is refused by the text reader.
    {.name = "direction", .type = &t_str, .presence = Presence::Default, .preset = "\xa3" "any"},
    {"relation", &t_opt_str, Presence::Default, Skip::IfAbsent},
    {"limit", &t_usize, Presence::Default, Skip::IfZero},
};

}  // namespace

constinit const Record kGraphSource{"GraphSource", {}, kGraphSourceFields, kSeqForm};
constinit const Type t_graph_source{.k = K::Record, .rec = &kGraphSource};
constinit const Type t_opt_graph_source{K::Opt, &t_graph_source};

}  // namespace ov::protocol::analytics
