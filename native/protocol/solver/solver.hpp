// Solver certificates and their proofs: the records a deterministic solve ends
// in, which other domains (decision outcomes) carry.
//
// A proof is either one Lagrange dual that settles the bound at the root, or a
// flat list of proof nodes (branch, forced, leaf) whose leaves are closed by a
// dual. The codec carries proofs without checking that they hold.
#pragma once

#include "codec/schema.hpp"

namespace ov::protocol::solver {

// One multiplier of a dual: a constraint row and its numerator (canonical decimal i128).
extern const codec::Record kDualEntry;
// A common denominator and its entries.
extern const codec::Record kLagrangeDual;
// branch {var, first} | forced {var, value, row} | leaf {proof}; externally tagged.
extern const codec::Enum kProofNode;
// bound {dual} | infeasible {dual}; externally tagged.
extern const codec::Enum kLeafProof;
// tree {nodes} | root {dual}; externally tagged.
extern const codec::Enum kBoundProof;

extern const codec::Type t_dual_entry;
extern const codec::Type t_dual_entry_list;   // no cap
extern const codec::Type t_lagrange_dual;
extern const codec::Type t_proof_node;
extern const codec::Type t_proof_node_list;   // no cap
extern const codec::Type t_leaf_proof;
extern const codec::Type t_bound_proof;

// The certificate and the values it holds.
extern const codec::Enum kSolverAlgorithm;      // depth_first_dual_ascent
extern const codec::Enum kSolveStatus;          // six ways a solve ends
extern const codec::Record kSolverConfigSpec;   // node_budget, max_certificate_leaves, bound_denominator, accepted_gap
extern const codec::Record kLevelValue;         // known (decimal i128), unknown_selected
extern const codec::Record kObjectiveValue;     // levels, scalar
extern const codec::Record kIncumbent;          // selected, objective
extern const codec::Record kCertificate;

extern const codec::Type t_solver_algorithm;
extern const codec::Type t_solve_status;
extern const codec::Type t_solver_config_spec;        // as read, without the range check
extern const codec::Type t_certified_solver_config;   // refused unless within the certificate's ranges
extern const codec::Type t_level_value;
extern const codec::Type t_level_value_list;          // no cap
extern const codec::Type t_objective_value;
extern const codec::Type t_incumbent;
extern const codec::Type t_certificate;

// Exact quantities that other domains carry (decision, statistical and typed
// query records, shared caps, agent-assembly violations).
extern const codec::Record kUnitRationalFields;  // numerator, denominator: a checked fraction in [0, 1]
extern const codec::Enum kQuantisedScale;        // pico | q32
extern const codec::Record kQuantisedValue;      // scale, value (i64)
extern const codec::Enum kObjectiveLevelKind;    // uncovered | components | declared_cost | declared_p95_latency

extern const codec::Type t_unit_rational;         // denominator 1..=10^12, numerator <= denominator
extern const codec::Type t_quantised_scale;
extern const codec::Type t_quantised_value;
extern const codec::Type t_objective_level_kind;

// A candidate component ruled out of a decision: component_id (text) and the
// agent-assembly violation that ruled it out; both required. The `eliminated`
// list of a decision record holds at most 64.
extern const codec::Record kElimination;
extern const codec::Type t_elimination;
extern const codec::Type t_elimination_list;

// ---- the Solve operation: its model, constraints and objectives

// Term: var (u32), coefficient (i64).
extern const codec::Record kTerm;
// less_equal | greater_equal | equal (names).
extern const codec::Enum kConstraintRelation;
// Externally tagged, every shape with fields: linear {terms, relation, rhs} |
// implication {antecedent, consequent} | implies_any {antecedent, consequents} |
// exactly_one {vars} | at_most {vars, k} | at_least {vars, k} | fix {var, value}.
extern const codec::Enum kConstraintBody;
// ConstraintSpec: label (text), body.
extern const codec::Record kConstraintSpec;
// known (i64) | unknown.
extern const codec::Enum kObjectiveCoefficient;
// ObjectiveTerm: var (u32), coefficient.
extern const codec::Record kObjectiveTerm;
// ObjectiveLevelSpec: label (text), terms.
extern const codec::Record kObjectiveLevelSpec;
// ModelSpec: variables (texts), constraints, objective (levels in order); no caps.
extern const codec::Record kModelSpec;
// SolveRequest: model, config (SolverConfigSpec, none when missing or nil; ranges unchecked).
extern const codec::Record kSolveRequest;
// Params of `Solve`: request.
extern const codec::Record kSolve;

extern const codec::Type t_term;
extern const codec::Type t_term_list;                    // no cap
extern const codec::Type t_constraint_relation;
extern const codec::Type t_constraint_body;
extern const codec::Type t_constraint_spec;
extern const codec::Type t_constraint_spec_list;         // no cap
extern const codec::Type t_objective_coefficient;
extern const codec::Type t_objective_term;
extern const codec::Type t_objective_term_list;          // no cap
extern const codec::Type t_objective_level_spec;
extern const codec::Type t_objective_level_spec_list;    // no cap
extern const codec::Type t_model_spec;
extern const codec::Type t_solve_request;
// Quantum requests: the params of `Quantum` (`op` alone, a QuantumOp) and the
// two element records its operations carry. QuantumOp is tagged by "operation":
// rank {candidates, shots, seed, backend_id} | optimize_qaoa {nodes, edges,
// p_layers (1 when absent), shots, seed, backend_id} | expectation {program,
// observable_qubits, shots, seed, backend_id}; shots, seed and backend are
// optional and written as nil when none.
// QuantumRankCandidate: id (text), weight (f64); undeclared keys skipped.
// QuantumQaoaEdge: source, target (texts), weight (f64, 1.0 when the key is
// absent; a sequence must hold all three); undeclared keys skipped.
extern const codec::Record kQuantumRankCandidate;
extern const codec::Record kQuantumQaoaEdge;
extern const codec::Enum kQuantumOp;
extern const codec::Record kQuantum;

extern const codec::Type t_quantum_rank_candidate;
extern const codec::Type t_quantum_qaoa_edge;
extern const codec::Type t_quantum_op;

}  // namespace ov::protocol::solver
