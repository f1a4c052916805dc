// Retrieval outcomes (the trace of one retrieval, carried by learning writes) and
// shortlist provenance (carried by statistical inputs).
//
// Every record refuses unknown keys and takes the sequence form, in which the
// optional trailing fields may be left out. Lists are refused from their announced
// length before any item is read. Digests here are free text.
#include "protocol/retrieval/retrieval.hpp"

namespace ov::protocol::retrieval {

using namespace ov::codec;

namespace {

constexpr Field kReturnedEvidenceFields[] = {
    {"evidence_id", &t_str},
    {"content_class", &t_opt_str, Presence::Default},
};

constexpr Type t_q16{.k = K::List, .sub = &t_i32, .n = 4096};

constexpr Field kQueryVectorFields[] = {
    {"space_digest", &t_str},
    {"q16", &t_q16},  // may be empty
};

constexpr Type t_returned{.k = K::List, .sub = &t_returned_evidence, .n = 256};
constexpr Type t_cited{.k = K::List, .sub = &t_str, .n = 256};  // duplicates and order kept
constexpr Type t_opt_query{K::Opt, &t_query_vector};
constexpr Type t_opt_path{K::Opt, &t_retrieval_path_template};

constexpr Field kOutcomeFields[] = {
    {"record_id", &t_str},
    {"returned", &t_returned, Presence::Default},
    {"cited", &t_cited, Presence::Default},
    {"query", &t_opt_query, Presence::Default},
    {"path", &t_opt_path, Presence::Default},
};

constexpr Field kShortlistFields[] = {
    {"ann_recall_mode", &t_opt_str, Presence::Default},
    {"now_ms", &t_u64},  // the caller's clock, taken as given
    {"embedder_model_digest", &t_opt_str, Presence::Default},
};

}  // namespace

constinit const Record kReturnedEvidence{"ReturnedEvidence", {}, kReturnedEvidenceFields};
constinit const Record kQueryVector{"QueryVector", {}, kQueryVectorFields};
constinit const Record kRetrievalOutcome{"RetrievalOutcome", {}, kOutcomeFields};
constinit const Record kShortlistProvenance{"ShortlistProvenance", {}, kShortlistFields};
constinit const Type t_returned_evidence{.k = K::Record, .rec = &kReturnedEvidence};
constinit const Type t_query_vector{.k = K::Record, .rec = &kQueryVector};
constinit const Type t_retrieval_outcome{.k = K::Record, .rec = &kRetrievalOutcome};
constinit const Type t_shortlist_provenance{.k = K::Record, .rec = &kShortlistProvenance};

}  // namespace ov::protocol::retrieval
