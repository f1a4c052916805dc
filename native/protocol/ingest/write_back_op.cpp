// The `WriteBack` operation: propose a change set, fetch one, record an attempt
// or a reconciliation observation, list a change set's receipts.
//
// The operation is tagged by "op" inside its own map, wherever the tag stands
// among the entries (the tag is resolved before any field is read), or comes as
// the sequence of the name and the field values. The params hold the key "op"
// twice over: once as their field, once as the operation's tag. The params are
// a map only.
#include "protocol/ingest/write_back.hpp"

namespace ov::protocol::ingest {

using namespace ov::codec;

namespace {

constexpr Field kCreateFields[] = {{"change_set", &t_source_change_set}};
constexpr Field kChangeSetRefFields[] = {{"tenant_id", &t_str}, {"change_set_id", &t_str}};
constexpr Field kRecordAttemptFields[] = {{"attempt", &t_write_back_attempt}};
constexpr Field kRecordReconciliationFields[] = {{"observation", &t_reconciliation_observation}};
// A receipt listing starts at the beginning when no sequence is given; the
// sequence is written either way. A limit of 0 is carried as it is.
constexpr Field kReceiptsFields[] = {
    {"tenant_id", &t_str},
    {"change_set_id", &t_str},
    {"after_sequence", &t_u64, Presence::Default},
    {"limit", &t_u16},
};

constexpr Record kCreate{"Create", "WriteBackOp", kCreateFields};
constexpr Record kGet{"Get", "WriteBackOp", kChangeSetRefFields};
constexpr Record kRecordAttempt{"RecordAttempt", "WriteBackOp", kRecordAttemptFields};
constexpr Record kRecordReconciliation{"RecordReconciliation", "WriteBackOp", kRecordReconciliationFields};
constexpr Record kReceipts{"Receipts", "WriteBackOp", kReceiptsFields};

constexpr Variant kOpVariants[] = {
    {"create", "Create", Form::Struct, nullptr, &kCreate},
    {"get", "Get", Form::Struct, nullptr, &kGet},
    {"record_attempt", "RecordAttempt", Form::Struct, nullptr, &kRecordAttempt},
    {"record_reconciliation", "RecordReconciliation", Form::Struct, nullptr, &kRecordReconciliation},
    {"receipts", "Receipts", Form::Struct, nullptr, &kReceipts},
};

}  // namespace

constinit const Enum kWriteBackOp{"WriteBackOp", Repr::Internal, "op", {}, kOpVariants};
constinit const Type t_write_back_op{.k = K::Enum, .enm = &kWriteBackOp};

namespace {
constexpr Field kParamsFields[] = {{"op", &t_write_back_op}};
}  // namespace

constinit const Record kWriteBack{"WriteBack", "Method", kParamsFields, kDenyUnknown};

}  // namespace ov::protocol::ingest
