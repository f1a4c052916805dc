// How a committed decision worked out once the chosen agent ran: the evidence
// class of the evaluation, the agent selected, who held the execution lease, how
// much of the run could be observed, and whether it succeeded. The decision-log
// form names the record it evaluates; the form attached to a labelled item names
// the evaluation's producer instead. An absent `success` is not `false`: it stays
// absent and is written as nil.
#include "protocol/assembly/assembly.hpp"
#include "protocol/decision/decision.hpp"

namespace ov::protocol::decision {

using namespace ov::codec;

namespace {

constexpr Type t_opt_bool{K::Opt, &t_bool};

constexpr Field kDecisionEvaluationFields[] = {
    {"record_id", &t_str},
    {"evaluation_id", &t_str},
    {"class", &t_evidence_class},
    {"selected_agent", &t_str},
    {"lease_holder", &t_str},
    {"fidelity", &assembly::t_outcome_fidelity},
    {"success", &t_opt_bool, Presence::Default},
};
constexpr Field kEvaluationFields[] = {
    {"evaluation_id", &t_str},
    {"class", &t_evidence_class},
    {"producer", &t_str},
    {"selected_agent", &t_str},
    {"lease_holder", &t_str},
    {"fidelity", &assembly::t_outcome_fidelity},
    {"success", &t_opt_bool, Presence::Default},
};

}  // namespace

constinit const Record kDecisionOutcomeEvaluation{"DecisionOutcomeEvaluation", {}, kDecisionEvaluationFields};
constinit const Type t_decision_outcome_evaluation{.k = K::Record, .rec = &kDecisionOutcomeEvaluation};
constinit const Record kOutcomeEvaluation{"OutcomeEvaluation", {}, kEvaluationFields};
constinit const Type t_outcome_evaluation{.k = K::Record, .rec = &kOutcomeEvaluation};

}  // namespace ov::protocol::decision
