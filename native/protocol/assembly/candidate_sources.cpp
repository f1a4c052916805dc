// Where the candidates of a decision or an assembly come from: the agent library
// within a scope of entry kinds, a graph with the plan that selects them, or
// options the caller declares inline (the options themselves are decision records).
//
// Nothing is looked up: classification bounds and labels are free texts, option
// identifiers may repeat and the kinds list keeps its order and repeats. Every
// list bound is judged on the sequence length before an item is read.
#include "protocol/assembly/assembly.hpp"

#include "protocol/component/component.hpp"
#include "protocol/decision/decision.hpp"
#include "protocol/query/query.hpp"

namespace ov::protocol::assembly {

using namespace ov::codec;

constinit const Type t_template_param_kinds{.k = K::List, .sub = &component::t_template_param_kind, .n = 16};

namespace {

// A sequence of one element (the kinds) leaves the bound absent.
constexpr Field kScopeFields[] = {
    {"kinds", &t_template_param_kinds},
    {"classification_under", &t_opt_str, Presence::Default},
};

}  // namespace

constinit const Record kLibraryCandidateScope{"LibraryCandidateScope", {}, kScopeFields};
constinit const Type t_library_candidate_scope{.k = K::Record, .rec = &kLibraryCandidateScope};

namespace {

constexpr Field kAgentLibraryFields[] = {{"scope", &t_library_candidate_scope}};
constexpr Field kGraphFields[] = {{"graph", &t_str}, {"plan", &query::t_plan}};
constexpr Field kDeclaredFields[] = {{"options", &decision::t_declared_options}};

constexpr Record kAgentLibrary{"AgentLibrary", "CandidateSource", kAgentLibraryFields};
constexpr Record kGraph{"Graph", "CandidateSource", kGraphFields};
constexpr Record kDeclared{"Declared", "CandidateSource", kDeclaredFields};

constexpr Variant kSources[] = {
    {"agent_library", "AgentLibrary", Form::Struct, nullptr, &kAgentLibrary},
    {"graph", "Graph", Form::Struct, nullptr, &kGraph},
    {"declared", "Declared", Form::Struct, nullptr, &kDeclared},
};

}  // namespace

constinit const Enum kCandidateSource{"CandidateSource", Repr::Internal, "source", {}, kSources};
constinit const Type t_candidate_source{.k = K::Enum, .enm = &kCandidateSource};

}  // namespace ov::protocol::assembly
