// Source ingestion and write-back: the records of this domain that other
// domains' operations carry: the claim-mapping rule of an identity provider,
// the graph source of association mining and one item of a served-modality
// stream ingest.
#pragma once

#include "codec/schema.hpp"

namespace ov::protocol::ingest {

// MappingRule: rule_id, claim_path, match_kind, value, target (texts, required),
// privileged (bool, false when absent); always written with all six entries.
extern const codec::Record kMappingRule;
extern const codec::Type t_mapping_rule;
extern const codec::Type t_mapping_rules;  // a list of them, no count limit

// TransactionSource: node_label (required), direction ("out" when absent),
// item_field and relation (optional texts, left out when absent), limit (usize,
// left out when 0). Unknown keys are skipped.
extern const codec::Record kTransactionSource;
extern const codec::Type t_transaction_source;
extern const codec::Type t_opt_transaction_source;  // nil: no source

// ServedModalityIngestItem: idempotency_ref, target_occurrence_id (texts),
// expected_version (optional u64, may be left out, written as nil when none),
// bundle_msgpack, source_bytes (bin).
extern const codec::Record kServedModalityIngestItem;
extern const codec::Type t_served_modality_ingest_item;
extern const codec::Type t_served_modality_ingest_items;  // a list of them, no count limit

}  // namespace ov::protocol::ingest
