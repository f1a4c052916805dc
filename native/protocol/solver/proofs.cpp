// Proofs of a solver's bound: Lagrange duals, proof nodes, leaf and bound proofs.
// Every record here is strict (undeclared keys refused) and may arrive as the
// sequence of its values; enumerations are externally tagged and every variant
// carries fields, so a bare variant name is refused.
#include "protocol/solver/solver.hpp"

namespace ov::protocol::solver {

using namespace ov::codec;

namespace {

constexpr Field kDualEntryFields[] = {
    {"row", &t_u32},
    {"numerator", &t_canon_int},
};

constexpr Field kLagrangeDualFields[] = {
    {"denominator", &t_u64},
    {"entries", &t_dual_entry_list},
};

// The one field of a dual-carrying variant.
constexpr Field kDualField[] = {{"dual", &t_lagrange_dual}};
constexpr Field kNodesField[] = {{"nodes", &t_proof_node_list}};

constexpr Field kBranchFields[] = {
    {"var", &t_u32},
    {"first", &t_bool},
};
constexpr Field kForcedFields[] = {
    {"var", &t_u32},
    {"value", &t_bool},
    {"row", &t_u32},
};
constexpr Field kLeafFields[] = {{"proof", &t_leaf_proof}};

constexpr Record kBranch{"Branch", "ProofNode", kBranchFields};
constexpr Record kForced{"Forced", "ProofNode", kForcedFields};
constexpr Record kLeaf{"Leaf", "ProofNode", kLeafFields};
constexpr Record kLeafBound{"Bound", "LeafProof", kDualField};
constexpr Record kLeafInfeasible{"Infeasible", "LeafProof", kDualField};
constexpr Record kTree{"Tree", "BoundProof", kNodesField};
constexpr Record kRoot{"Root", "BoundProof", kDualField};

constexpr Variant kProofNodeVariants[] = {
    {"branch", "Branch", Form::Struct, nullptr, &kBranch},
    {"forced", "Forced", Form::Struct, nullptr, &kForced},
    {"leaf", "Leaf", Form::Struct, nullptr, &kLeaf},
};
constexpr Variant kLeafProofVariants[] = {
    {"bound", "Bound", Form::Struct, nullptr, &kLeafBound},
    {"infeasible", "Infeasible", Form::Struct, nullptr, &kLeafInfeasible},
};
constexpr Variant kBoundProofVariants[] = {
    {"tree", "Tree", Form::Struct, nullptr, &kTree},
    {"root", "Root", Form::Struct, nullptr, &kRoot},
};

}  // namespace

constinit const Record kDualEntry{"DualEntry", {}, kDualEntryFields};
constinit const Record kLagrangeDual{"LagrangeDual", {}, kLagrangeDualFields};
constinit const Enum kProofNode{"ProofNode", Repr::External, {}, {}, kProofNodeVariants};
constinit const Enum kLeafProof{"LeafProof", Repr::External, {}, {}, kLeafProofVariants};
constinit const Enum kBoundProof{"BoundProof", Repr::External, {}, {}, kBoundProofVariants};

constinit const Type t_dual_entry{.k = K::Record, .rec = &kDualEntry};
constinit const Type t_dual_entry_list{.k = K::List, .sub = &t_dual_entry};
constinit const Type t_lagrange_dual{.k = K::Record, .rec = &kLagrangeDual};
constinit const Type t_proof_node{.k = K::Enum, .enm = &kProofNode};
constinit const Type t_proof_node_list{.k = K::List, .sub = &t_proof_node};
constinit const Type t_leaf_proof{.k = K::Enum, .enm = &kLeafProof};
constinit const Type t_bound_proof{.k = K::Enum, .enm = &kBoundProof};

}  // namespace ov::protocol::solver
