// A claim-mapping rule: when the claim at `claim_path` matches `value` by
// `match_kind`, the subject gets `target`. `match_kind` is free text: no
// vocabulary is checked here. A rule marked `privileged` grants more than a
// plain membership; the flag is written even when false.
#include "protocol/ingest/ingest.hpp"

namespace ov::protocol::ingest {

using namespace ov::codec;

namespace {

constexpr Field kMappingRuleFields[] = {
    {"rule_id", &t_str},
    {"claim_path", &t_str},
    {"match_kind", &t_str},
    {"value", &t_str},
    {"target", &t_str},
    {"privileged", &t_bool, Presence::Default},
};

}  // namespace

constinit const Record kMappingRule{"MappingRule", {}, kMappingRuleFields};
constinit const Type t_mapping_rule{.k = K::Record, .rec = &kMappingRule};
constinit const Type t_mapping_rules{K::List, &t_mapping_rule};

}  // namespace ov::protocol::ingest
