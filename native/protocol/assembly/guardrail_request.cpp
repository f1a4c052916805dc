// The request of GuardrailEntailment: one tenant and the IRI of one task. Both
// are plain texts (empty accepted, no IRI syntax checked).
#include "protocol/assembly/assembly.hpp"

namespace ov::protocol::assembly {

using namespace ov::codec;

namespace {

constexpr Field kRequestFields[] = {
    {"tenant_id", &t_str},
    {"task_iri", &t_str},
};

constexpr Field kParamsFields[] = {{"request", &t_guardrail_entailment_request}};

}  // namespace

constinit const Record kGuardrailEntailmentRequest{"GuardrailEntailmentRequest", {}, kRequestFields};
constinit const Type t_guardrail_entailment_request{.k = K::Record, .rec = &kGuardrailEntailmentRequest};
constinit const Record kGuardrailEntailment{"GuardrailEntailment", "Method", kParamsFields, kDenyUnknown};

}  // namespace ov::protocol::assembly
