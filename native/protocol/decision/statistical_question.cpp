// The question a statistical decision answers: its identifier, the kind of
// decision asked for and how consequential acting on the answer is. Only the
// form is checked: any identifier text, any combination of kind and safety.
#include "protocol/decision/decision.hpp"

namespace ov::protocol::decision {

using namespace ov::codec;

namespace {
constexpr Variant kKinds[] = {
    {"route"}, {"rank"}, {"classify"}, {"resolve_entity"}, {"schema_mapping"}, {"template_choice"},
    {"retrieval_plan"}, {"ingestion_lane"}, {"enrichment_schedule"}, {"pre_tool_risk"},
    {"connector_event_triage"}, {"connector_tool_choice"}, {"connector_write_back"}, {"tool_subset"},
    {"harness_config"},
};
constexpr Variant kSafeties[] = {{"ordinary"}, {"security"}, {"policy"}, {"write_back"}, {"irreversible"}};
}  // namespace

constinit const Enum kQuestionKind{"QuestionKind", Repr::External, {}, {}, kKinds};
constinit const Type t_question_kind{.k = K::Enum, .enm = &kQuestionKind};
constinit const Enum kQuestionSafety{"QuestionSafety", Repr::External, {}, {}, kSafeties};
constinit const Type t_question_safety{.k = K::Enum, .enm = &kQuestionSafety};

namespace {
constexpr Field kQuestionFields[] = {
    {"question_id", &t_str},
    {"kind", &t_question_kind},
    {"safety", &t_question_safety},
};
}  // namespace

constinit const Record kStatisticalQuestion{"StatisticalQuestion", {}, kQuestionFields};
constinit const Type t_statistical_question{.k = K::Record, .rec = &kStatisticalQuestion};

}  // namespace ov::protocol::decision
