// The `Quantum` operation: one quantum computation to run, ranking weighted
// candidates, a QAOA optimisation over a weighted graph of named nodes, or the
// expectation value of a program over some observable qubits.
//
// The params hold `op` alone, a `QuantumOp` tagged by "operation" inside its
// own map (or by the first element of its sequence), with the operation's
// fields beside the tag and every other key refused. Shots, seed and backend
// are none when absent or nil and always written (nil when none); `p_layers`
// is 1 when absent. Nothing is checked beyond kind and width: lists have no
// cap, shots and layers may be 0, names may repeat, and an edge may name nodes
// that are not listed. `program` is a lenient JSON value (non-finite numbers
// become null).
//
// Candidates and edges skip keys they do not declare, unlike the other records
// of the protocol; what they skip is not written back. An edge's `weight` is
// 1.0 when its key is absent, but an edge in sequence form must hold all three
// values. Weights are held as doubles (an integer weight is written as one) and
// need not be finite.
#include "protocol/solver/solver.hpp"

namespace ov::protocol::solver {

using namespace ov::codec;

namespace {

constexpr Field kRankCandidateFields[] = {
    {"id", &t_str},
    {"weight", &t_f64},
};

// 1.0 as a double.
constexpr std::string_view kUnitWeight{"\xcb\x3f\xf0\x00\x00\x00\x00\x00\x00", 9};

constexpr Field kQaoaEdgeFields[] = {
    {"source", &t_str},
    {"target", &t_str},
    {.name = "weight", .type = &t_f64, .presence = Presence::KeyedDefault, .preset = kUnitWeight},
};

}  // namespace

constinit const Record kQuantumRankCandidate{"QuantumRankCandidate", {}, kRankCandidateFields, kSeqForm};
constinit const Record kQuantumQaoaEdge{"QuantumQaoaEdge", {}, kQaoaEdgeFields, kSeqForm};
constinit const Type t_quantum_rank_candidate{.k = K::Record, .rec = &kQuantumRankCandidate};
constinit const Type t_quantum_qaoa_edge{.k = K::Record, .rec = &kQuantumQaoaEdge};

namespace {

constexpr Type t_candidate_list{K::List, &t_quantum_rank_candidate};
constexpr Type t_edge_list{K::List, &t_quantum_qaoa_edge};
constexpr Type t_u32_list{K::List, &t_u32};

constexpr Presence D = Presence::Default;

constexpr Field kRankFields[] = {
    {"candidates", &t_candidate_list},
    {"shots", &t_opt_u64, D},
    {"seed", &t_opt_u64, D},
    {"backend_id", &t_opt_str, D},
};
constexpr Field kOptimizeQaoaFields[] = {
    {"nodes", &t_str_list},
    {"edges", &t_edge_list},
    {.name = "p_layers", .type = &t_u32, .presence = D, .preset = "\x01"},
    {"shots", &t_opt_u64, D},
    {"seed", &t_opt_u64, D},
    {"backend_id", &t_opt_str, D},
};
constexpr Field kExpectationFields[] = {
    {"program", &t_plain_json},
    {"observable_qubits", &t_u32_list},
    {"shots", &t_opt_u64, D},
    {"seed", &t_opt_u64, D},
    {"backend_id", &t_opt_str, D},
};

constexpr Record kRank{"Rank", "QuantumOp", kRankFields};
constexpr Record kOptimizeQaoa{"OptimizeQaoa", "QuantumOp", kOptimizeQaoaFields};
constexpr Record kExpectation{"Expectation", "QuantumOp", kExpectationFields};

constexpr Variant kOps[] = {
    {"rank", "Rank", Form::Struct, nullptr, &kRank},
    {"optimize_qaoa", "OptimizeQaoa", Form::Struct, nullptr, &kOptimizeQaoa},
    {"expectation", "Expectation", Form::Struct, nullptr, &kExpectation},
};

}  // namespace

constinit const Enum kQuantumOp{"QuantumOp", Repr::Internal, "operation", {}, kOps};
constinit const Type t_quantum_op{.k = K::Enum, .enm = &kQuantumOp};

namespace {
constexpr Field kParamsFields[] = {{"op", &t_quantum_op}};
}  // namespace

constinit const Record kQuantum{"Quantum", "Method", kParamsFields, kDenyUnknown};

}  // namespace ov::protocol::solver
