// Source ingestion and write-back: so far the claim-mapping rule that an
// identity provider applies to the claims of the subjects it presents.
#pragma once

#include "codec/schema.hpp"

namespace ov::protocol::ingest {

// MappingRule: rule_id, claim_path, match_kind, value, target (texts, required),
// privileged (bool, false when absent); always written with all six entries.
extern const codec::Record kMappingRule;
extern const codec::Type t_mapping_rule;
extern const codec::Type t_mapping_rules;  // a list of them, no count limit

}  // namespace ov::protocol::ingest
