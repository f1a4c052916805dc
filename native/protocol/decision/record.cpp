// The sealed account of one assembly decision: who asked and when, what was
// asked, where the candidates came from, the complete inputs and their digest,
// how the decision was resolved and on what class of evidence, the premises it
// rests on, the candidates eliminated, the coverage derivations, the outcome,
// why the others were not chosen, and the digest of the record itself.
//
// Every field is required, the four lists too (they may be empty). The digests
// and identifiers are carried as texts: nothing here recomputes
// `inputs_digest` or `record_digest`, nor checks the schema version.
#include "protocol/decision/decision.hpp"

#include "protocol/assembly/assembly.hpp"
#include "protocol/provenance/provenance.hpp"
#include "protocol/query_lang/query_lang.hpp"
#include "protocol/solver/solver.hpp"

namespace ov::protocol::decision {

using namespace ov::codec;

// A record keeps more premises than one candidate's facts do.
constinit const Type t_record_premises{.k = K::List, .sub = &assembly::t_premise_ref, .n = 1024};

namespace {

constexpr Field kRecordFields[] = {
    {"schema_version", &t_u16},
    {"record_id", &t_str},
    {"tenant_id", &t_str},
    {"caller_principal", &t_str},
    {"created_at_ms", &t_u64},
    {"question", &t_decision_question},
    {"candidate_source", &assembly::t_candidate_source_record},
    {"inputs", &t_decision_inputs},
    {"inputs_digest", &t_str},
    {"resolution_kind", &t_resolution_kind},
    {"evidence_class", &t_evidence_class},
    {"derivation_class", &t_derivation_class},
    {"trace_fidelity", &t_trace_fidelity},
    {"premises", &t_record_premises},
    {"eliminated", &solver::t_elimination_list},
    {"derivations", &provenance::t_coverage_derivation_list},
    {"outcome", &t_decision_outcome},
    {"why_not", &query_lang::t_why_not_list},
    {"record_digest", &t_str},
};

}  // namespace

constinit const Record kDecisionRecord{"DecisionRecord", {}, kRecordFields};
constinit const Type t_decision_record{.k = K::Record, .rec = &kDecisionRecord};

}  // namespace ov::protocol::decision
