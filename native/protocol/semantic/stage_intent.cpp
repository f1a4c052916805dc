// The intent of one stage run and the receipt of a finished run. Both are strict
// records, read from a map (names, byte-string names or field indexes as keys)
// or from the sequence of every value, and written with every field. Nothing
// relates one field to another and no digest is recomputed.
#include "protocol/semantic/stages.hpp"

namespace ov::protocol::semantic {

using namespace ov::codec;

namespace {

// `predecessor` is always a tagged value: nil is refused by its reader (the
// variant `none` says there is no predecessor).
constexpr Field kIntentFields[] = {
    {"binding_id", &t_str},
    {"binding_digest", &t_sem_digest},
    {"generation", &t_u64},
    {"scope", &t_semantic_stage_scope},
    {"source_revision", &t_str},
    {"stage", &t_semantic_stage},
    {"predecessor", &t_semantic_stage_predecessor},
    {"input_digest", &t_sem_digest},
    {"intent_digest", &t_sem_digest},
};

// `cursor` and `completed_at` are carried as given: no position or time is parsed.
constexpr Field kReceiptFields[] = {
    {"intent_digest", &t_sem_digest},
    {"output_digest", &t_sem_digest},
    {"cursor", &t_str},
    {"completed_at", &t_str},
    {"outcome", &t_semantic_stage_outcome},
};

}  // namespace

constinit const Record kSemanticStageIntent{"SemanticStageIntent", {}, kIntentFields};
constinit const Type t_semantic_stage_intent{.k = K::Record, .rec = &kSemanticStageIntent};
constinit const Type t_opt_semantic_stage_intent{.k = K::Opt, .sub = &t_semantic_stage_intent};

constinit const Record kSemanticStageReceipt{"SemanticStageReceipt", {}, kReceiptFields};
constinit const Type t_semantic_stage_receipt{.k = K::Record, .rec = &kSemanticStageReceipt};

}  // namespace ov::protocol::semantic
