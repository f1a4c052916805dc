// Why-not records: for one component and one slot, the objective it would have
// reached when forced into the slot, the violation that ruled it out, or both.
//
// Read from a map or from a sequence of two to four values: component and slot
// are required, a trailing objective or violation left out is absent, as is one
// given as nil (a nil first occurrence still counts for the duplicate rule).
// Written with all four fields, an absent one as nil. A list holds at most 64
// records, counted before any is read; equal records are kept.
#include "protocol/query_lang/query_lang.hpp"

#include "protocol/assembly/assembly.hpp"
#include "protocol/solver/solver.hpp"

namespace ov::protocol::query_lang {

using namespace ov::codec;

namespace {

constexpr Type t_opt_objective{.k = K::Opt, .sub = &solver::t_objective_value};
constexpr Type t_opt_violation{.k = K::Opt, .sub = &assembly::t_violation};

constexpr Field kWhyNotFields[] = {
    {"component_id", &t_str},
    {"slot", &t_str},
    {"forced_objective", &t_opt_objective, Presence::Default},
    {"violation", &t_opt_violation, Presence::Default},
};

}  // namespace

constinit const Record kWhyNot{"WhyNot", {}, kWhyNotFields};
constinit const Type t_why_not{.k = K::Record, .rec = &kWhyNot};
constinit const Type t_why_not_list{.k = K::List, .sub = &t_why_not, .n = 64};

}  // namespace ov::protocol::query_lang
