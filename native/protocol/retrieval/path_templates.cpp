// Retrieval path templates (the `path` of a retrieval outcome) with their rank and
// slot names, and the association-mining algorithm, which follows the same rules
// for unit names.
//
// A template refuses unknown keys and takes the sequence form, in which `edges`,
// `slots` and `skill_ref` may be left out; the two lists hold at most 8 items,
// refused from their announced length before any item is read.
#include "protocol/graph/graph.hpp"
#include "protocol/retrieval/retrieval.hpp"

namespace ov::protocol::retrieval {

using namespace ov::codec;

namespace {

constexpr Variant kRanks[] = {{"unranked"}, {"vector"}, {"text"}, {"fuse_rrf"}};
constexpr Variant kSlots[] = {{"query_text"}, {"query_vector"}, {"anchor_id"}, {"class_iri"}};
constexpr Variant kAlgorithms[] = {{"fpgrowth"}, {"apriori"}, {"eclat"}};

constexpr Type t_edges{.k = K::List, .sub = &graph::t_path_edge, .n = 8};
constexpr Type t_slots{.k = K::List, .sub = &t_retrieval_path_slot, .n = 8};  // repeats and order kept

constexpr Field kTemplateFields[] = {
    {"task_class", &t_str},
    {"composed_digest", &t_str},  // any text: no digest form is checked
    {"policy_version", &t_str},
    {"anchor_class", &t_str},
    {"edges", &t_edges, Presence::Default},
    {"rank", &t_retrieval_path_rank},
    {"slots", &t_slots, Presence::Default},
    {"skill_ref", &t_opt_str, Presence::Default},
};

}  // namespace

constinit const Enum kRetrievalPathRank{"RetrievalPathRank", Repr::External, {}, {}, kRanks};
constinit const Enum kRetrievalPathSlot{"RetrievalPathSlot", Repr::External, {}, {}, kSlots};
constinit const Enum kAssociationAlgorithm{"AssociationAlgorithm", Repr::External, {}, {}, kAlgorithms};
constinit const Type t_retrieval_path_rank{.k = K::Enum, .enm = &kRetrievalPathRank};
constinit const Type t_retrieval_path_slot{.k = K::Enum, .enm = &kRetrievalPathSlot};
constinit const Type t_association_algorithm{.k = K::Enum, .enm = &kAssociationAlgorithm};

constinit const Record kRetrievalPathTemplate{"RetrievalPathTemplate", {}, kTemplateFields};
constinit const Type t_retrieval_path_template{.k = K::Record, .rec = &kRetrievalPathTemplate};

}  // namespace ov::protocol::retrieval
