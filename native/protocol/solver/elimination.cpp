// Eliminations: which candidate component a decision ruled out, and why. Read
// from a map or from the two-element sequence; the list is counted against its
// bound before any element is read.
#include "protocol/assembly/assembly.hpp"
#include "protocol/solver/solver.hpp"

namespace ov::protocol::solver {

using namespace ov::codec;

namespace {

constexpr Field kEliminationFields[] = {
    {"component_id", &t_str},
    {"violation", &assembly::t_violation},
};

}  // namespace

constinit const Record kElimination{"Elimination", {}, kEliminationFields};
constinit const Type t_elimination{.k = K::Record, .rec = &kElimination};
constinit const Type t_elimination_list{.k = K::List, .sub = &t_elimination, .n = 64};

}  // namespace ov::protocol::solver
