// Natural-language bindings: how a request in natural language was bound to a
// template, carried as the optional binding of a statistical decision record.
//
// The binding refuses unknown keys and takes the sequence form (`unfilled` may be
// left out). Its target and choice source are tagged inside their own maps by
// "target" and "by"; the entries beside the tag of a variant without fields are
// ignored, those of a variant with fields are its record's and refuse unknown keys.
#include "protocol/component/component.hpp"
#include "protocol/decision/decision.hpp"
#include "protocol/query_lang/query_lang.hpp"
#include "protocol/retrieval/retrieval.hpp"

namespace ov::protocol::retrieval {

using namespace ov::codec;

namespace {

constexpr Field kDecideFields[] = {{"question", &decision::t_statistical_question}};
constexpr Record kDecide{"Decide", "NlTarget", kDecideFields};

constexpr Field kNamedQueryFields[] = {{"query_id", &t_str}};
constexpr Record kNamedQuery{"NamedQuery", "NlTarget", kNamedQueryFields};

constexpr Variant kTargets[] = {
    {"decide", "Decide", Form::Struct, nullptr, &kDecide},
    {"agent_assemble", "AgentAssemble", Form::Unit},
    {"named_query", "NamedQuery", Form::Struct, nullptr, &kNamedQuery},
};

constexpr Field kLlmProposalFields[] = {
    {"producer", &t_str},
    {"prompt_digest", &t_str},  // any text, the empty one included: no digest form is checked
};
constexpr Record kLlmProposal{"LlmProposal", "NlChoiceSource", kLlmProposalFields};

constexpr Variant kSources[] = {
    {"engine", "Engine", Form::Unit},
    {"llm_proposal", "LlmProposal", Form::Struct, nullptr, &kLlmProposal},
};

constexpr Type t_params{.k = K::List, .sub = &query_lang::t_typed_param, .n = 16};
constexpr Type t_unfilled{.k = K::List, .sub = &t_str, .n = 16};

constexpr Field kBindingFields[] = {
    {"template", &component::t_component_dependency},
    {"target", &t_nl_target},
    {"params", &t_params},  // may be empty
    {"unfilled", &t_unfilled, Presence::Default},
    {"source", &t_nl_choice_source},
};

}  // namespace

constinit const Enum kNlTarget{"NlTarget", Repr::Internal, "target", {}, kTargets};
constinit const Enum kNlChoiceSource{"NlChoiceSource", Repr::Internal, "by", {}, kSources};
constinit const Type t_nl_target{.k = K::Enum, .enm = &kNlTarget};
constinit const Type t_nl_choice_source{.k = K::Enum, .enm = &kNlChoiceSource};

constinit const Record kNlBinding{"NlBinding", {}, kBindingFields};
constinit const Type t_nl_binding{.k = K::Record, .rec = &kNlBinding};

}  // namespace ov::protocol::retrieval
