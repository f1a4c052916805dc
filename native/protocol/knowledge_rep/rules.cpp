// Rule-based reasoning: rules over an ontology document, and the schema facts of
// a Datalog run. Every field has a default, so the empty map is a complete
// request. Rules, predicates and property names are free texts; the lists have
// no length bound and may repeat entries.
#include "protocol/graph/graph.hpp"
#include "protocol/knowledge_rep/knowledge_rep.hpp"

namespace ov::protocol::knowledge_rep {

using namespace ov::codec;

namespace {

constexpr std::uint8_t kParams = kDenyUnknown;  // a map only, unknown keys refused

constexpr Field kRunRulesFields[] = {
    {"ontology_ttl", &t_str, Presence::Default},
    {"rules", &t_str_list, Presence::Default},
    {"query_predicate", &t_opt_str, Presence::Default},  // none is written as nil
    {"min_confidence", &t_f64, Presence::Default},       // 0.0
    {"derived_only", &t_bool, Presence::Default},
    {"explain", &t_bool, Presence::Default},
};

// A property chain: (property, property, implied property), an array of three texts.
constexpr const Type* kTextTriple[] = {&t_str, &t_str, &t_str};
constexpr Type t_text_triple{.k = K::Tuple, .subs = kTextTriple};
constexpr Type t_text_triple_list{.k = K::List, .sub = &t_text_triple};

// Relations are (sub, super), (property, inverse), (property, class) pairs.
constexpr Field kRunDatalogReasoningFields[] = {
    {"subclass_relations", &graph::t_text_pair_list, Presence::Default},
    {"subproperty_relations", &graph::t_text_pair_list, Presence::Default},
    {"symmetric_properties", &t_str_list, Presence::Default},
    {"transitive_properties", &t_str_list, Presence::Default},
    {"inverse_properties", &graph::t_text_pair_list, Presence::Default},
    {"domain_rules", &graph::t_text_pair_list, Presence::Default},
    {"range_rules", &graph::t_text_pair_list, Presence::Default},
    {"property_chains", &t_text_triple_list, Presence::Default},
};

}  // namespace

constinit const Record kRunRules{"RunRules", "Method", kRunRulesFields, kParams};
constinit const Record kRunDatalogReasoning{"RunDatalogReasoning", "Method", kRunDatalogReasoningFields, kParams};

}  // namespace ov::protocol::knowledge_rep
