// Where a sealed decision's candidates came from: the agent library (its kinds
// and classification bound beside the tag), a graph plan or a list of declared
// options, the last two kept as digests only.
//
// Tagged by `source` beside the fields (or first in the sequence form). Each
// origin refuses the keys it does not declare, so the request's `scope`,
// `graph`, `plan` and `options` are refused here. The digests are free texts,
// neither computed nor checked.
#include "protocol/assembly/assembly.hpp"

#include "protocol/component/component.hpp"

namespace ov::protocol::assembly {

using namespace ov::codec;

namespace {

constexpr Type t_kinds{.k = K::List, .sub = &component::t_template_param_kind, .n = 16};

// `classification_under` may be left off the end of the sequence form; absent,
// it is written as nil under its key.
constexpr Field kAgentLibraryFields[] = {
    {"kinds", &t_kinds},
    {"classification_under", &t_opt_str, Presence::Default},
};
constexpr Field kGraphFields[] = {{"plan_digest", &t_str}};
constexpr Field kDeclaredFields[] = {{"options_digest", &t_str}};

constexpr Record kAgentLibrary{"AgentLibrary", "CandidateSourceRecord", kAgentLibraryFields};
constexpr Record kGraph{"Graph", "CandidateSourceRecord", kGraphFields};
constexpr Record kDeclared{"Declared", "CandidateSourceRecord", kDeclaredFields};

constexpr Variant kSources[] = {
    {"agent_library", "AgentLibrary", Form::Struct, nullptr, &kAgentLibrary},
    {"graph", "Graph", Form::Struct, nullptr, &kGraph},
    {"declared", "Declared", Form::Struct, nullptr, &kDeclared},
};

}  // namespace

constinit const Enum kCandidateSourceRecord{"CandidateSourceRecord", Repr::Internal, "source", {}, kSources};
constinit const Type t_candidate_source_record{.k = K::Enum, .enm = &kCandidateSourceRecord};

}  // namespace ov::protocol::assembly
