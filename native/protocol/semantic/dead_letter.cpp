// A stage intent that failed and was set aside: the intent itself, the attempt
// that failed, an error code, a reason, the digest of the failure and when it
// happened. A strict record, read from a map or from the sequence of its six
// values, every field required and always written. Only the form is checked:
// `failure_digest` is a semantic digest and the intent goes through its own
// reader, while the code, reason and time are carried as given and nothing
// relates the attempt or the failure to the intent.
#include "protocol/semantic/stages.hpp"

namespace ov::protocol::semantic {

using namespace ov::codec;

namespace {

constexpr Field kDeadLetterFields[] = {
    {"intent", &t_semantic_stage_intent},
    {"attempt", &t_u32},
    {"error_code", &t_str},
    {"reason", &t_str},
    {"failure_digest", &t_sem_digest},
    {"failed_at", &t_str},
};

}  // namespace

constinit const Record kSemanticDeadLetter{"SemanticDeadLetter", {}, kDeadLetterFields};
constinit const Type t_semantic_dead_letter{.k = K::Record, .rec = &kSemanticDeadLetter};

}  // namespace ov::protocol::semantic
