// The options a decision chooses among: those a caller declares inline (an
// identifier, classification labels, named numbers and named texts) and the
// per-option scores of a statistical outcome.
//
// Nothing is computed: keys inside one option may repeat, texts are free, a
// declared number is carried as the q32 integer it was given and a score as its
// quantised value. A probability is a unit rational, checked as it is read.
// Every list bound is judged on the sequence length before an item is read.
#include "protocol/decision/decision.hpp"

#include "protocol/solver/solver.hpp"

namespace ov::protocol::decision {

using namespace ov::codec;

namespace {

constexpr Field kNumberFields[] = {{"key", &t_str}, {"q32", &t_i64}};
constexpr Field kTextFields[] = {{"key", &t_str}, {"text", &t_str}};

}  // namespace

constinit const Record kDeclaredNumber{"DeclaredNumber", {}, kNumberFields};
constinit const Type t_declared_number{.k = K::Record, .rec = &kDeclaredNumber};
constinit const Record kDeclaredText{"DeclaredText", {}, kTextFields};
constinit const Type t_declared_text{.k = K::Record, .rec = &kDeclaredText};

namespace {

constexpr Type t_labels{.k = K::List, .sub = &t_str, .n = 16};
constexpr Type t_numbers{.k = K::List, .sub = &t_declared_number, .n = 32};
constexpr Type t_texts{.k = K::List, .sub = &t_declared_text, .n = 8};

// The lists are empty when missing but a nil list is refused; all four are written.
constexpr Field kOptionFields[] = {
    {"option_id", &t_str},
    {"classification", &t_labels, Presence::Default},
    {"numbers", &t_numbers, Presence::Default},
    {"texts", &t_texts, Presence::Default},
};

constexpr Type t_opt_probability{K::Opt, &solver::t_unit_rational};

// A sequence of two leaves the probability absent; it is written as nil.
constexpr Field kScoredFields[] = {
    {"option_id", &t_str},
    {"score", &solver::t_quantised_value},
    {"probability", &t_opt_probability, Presence::Default},
};

}  // namespace

constinit const Record kDeclaredOption{"DeclaredOption", {}, kOptionFields};
constinit const Type t_declared_option{.k = K::Record, .rec = &kDeclaredOption};
constinit const Type t_declared_options{.k = K::List, .sub = &t_declared_option, .n = 64};

constinit const Record kScoredOption{"ScoredOption", {}, kScoredFields};
constinit const Type t_scored_option{.k = K::Record, .rec = &kScoredOption};
constinit const Type t_scored_options{.k = K::List, .sub = &t_scored_option, .n = 64};

}  // namespace ov::protocol::decision
