// The retirement of one sealed record: the tenant, the node and digest that
// name the record, the reason, when (milliseconds) and under which idempotency
// key, and who retires it. Every text is carried as given (the digest need not
// be hexadecimal); a missing `retired_by` is the empty text and is written out
// like any other value.
#include "protocol/decision/decision.hpp"

namespace ov::protocol::decision {

using namespace ov::codec;

namespace {

constexpr Field kRequestFields[] = {
    {"tenant", &t_str},
    {"node_id", &t_str},
    {"digest", &t_str},
    {"reason", &t_str},
    {"retired_at_ms", &t_u64},
    {"idempotency_key", &t_str},
    {"retired_by", &t_str, Presence::Default},
};

constexpr Field kParamsFields[] = {{"request", &t_retire_sealed_record_request}};

}  // namespace

constinit const Record kRetireSealedRecordRequest{"RetireSealedRecordRequest", {}, kRequestFields};
constinit const Type t_retire_sealed_record_request{.k = K::Record, .rec = &kRetireSealedRecordRequest};
constinit const Record kRetireSealedRecord{"RetireSealedRecord", "Method", kParamsFields, kDenyUnknown};

}  // namespace ov::protocol::decision
