// The sealed record of one statistical decision: who asked for which tenant,
// the question, where the candidates came from, what the resolution was
// computed from, how it was classified, the premises it rests on, what it ended
// in, how that was calibrated, explained and drawn for audit, the logged
// propensities, the natural-language binding behind the question, the belief
// points that entered it, whether its evidence was constructed, and its digest.
//
// Form only: the digests and the creation time are the committer's assertions,
// carried as given; the schema version is any u16; no field is checked against
// another. The four optional parts are written as nil when none, the
// propensities always (an empty array included), the belief points only when
// there are any (21 or 22 entries).
#include "protocol/assembly/assembly.hpp"
#include "protocol/decision/decision.hpp"
#include "protocol/retrieval/retrieval.hpp"
#include "protocol/solver/solver.hpp"

namespace ov::protocol::decision {

using namespace ov::codec;

namespace {

// A belief point may come without probabilities (a missing key, nil, or a
// sequence of the instant alone), written as nil; an empty list is kept apart
// from none and written as an empty array.
constexpr Type t_probabilities{.k = K::List, .sub = &solver::t_quantised_value, .n = 64};
constexpr Type t_opt_probabilities{.k = K::Opt, .sub = &t_probabilities};

constexpr Field kBeliefPointFields[] = {
    {"as_of_ms", &t_u64},
    {"probabilities", &t_opt_probabilities, Presence::Default},
};

constexpr Type t_propensities{.k = K::List, .sub = &solver::t_unit_rational, .n = 64};
constexpr Type t_opt_nl_binding{.k = K::Opt, .sub = &retrieval::t_nl_binding};
constexpr Type t_belief{.k = K::List, .sub = &t_belief_point, .n = 8};

constexpr Field kRecordFields[] = {
    {"schema_version", &t_u16},
    {"record_id", &t_str},
    {"tenant_id", &t_str},
    {"caller_principal", &t_str},
    {"created_at_ms", &t_u64},
    {"question", &t_statistical_question},
    {"candidate_source", &assembly::t_candidate_source_record},
    {"inputs", &t_statistical_inputs},
    {"inputs_digest", &t_str},
    {"resolution_kind", &t_resolution_kind},
    {"evidence_class", &t_evidence_class},
    {"trace_fidelity", &t_trace_fidelity},
    {"premises", &t_record_premises},  // required; may be empty
    {"outcome", &t_statistical_outcome},
    {"calibration", &t_opt_calibration_statement, Presence::Default},
    {"explanation", &t_opt_linear_explanation, Presence::Default},
    {"audit", &t_opt_audit_draw, Presence::Default},
    {"logging_propensities", &t_propensities, Presence::Default},
    {"nl_binding", &t_opt_nl_binding, Presence::Default},
    {"belief", &t_belief, Presence::Default, Skip::IfEmpty},
    {"synthetic_evidence", &t_bool},
    {"record_digest", &t_str},
};

}  // namespace

constinit const Record kBeliefPoint{"BeliefPoint", {}, kBeliefPointFields};
constinit const Type t_belief_point{.k = K::Record, .rec = &kBeliefPoint};
constinit const Record kStatisticalDecisionRecord{"StatisticalDecisionRecord", {}, kRecordFields};
constinit const Type t_statistical_decision_record{.k = K::Record, .rec = &kStatisticalDecisionRecord};

}  // namespace ov::protocol::decision
