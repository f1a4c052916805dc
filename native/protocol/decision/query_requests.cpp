// The queries that the decision evaluation and fitting operations carry under
// "request": one receipt by its digest, a page or timeline of receipts, the
// status of a submitted job; and the time window their requests share. Texts
// are taken as given (no digest or identifier form checked). Each record is read
// from a map or from the full sequence of its values: `after` may be nil there
// but not left out, so a two-element list or timeline request is too short.
#include "protocol/decision/decision.hpp"

namespace ov::protocol::decision {

using namespace ov::codec;

namespace {

constexpr Field kGetFields[] = {
    {"tenant_id", &t_str},
    {"receipt_digest", &t_str},
};

// A missing `after` is absent in the map form; `limit` is required.
constexpr Field kPageFields[] = {
    {"tenant_id", &t_str},
    {"after", &t_opt_str, Presence::Optional},
    {"limit", &t_u16},
};

constexpr Field kJobFields[] = {
    {"tenant_id", &t_str},
    {"job_id", &t_str},
};

constexpr Field kWindowFields[] = {
    {"from_ms", &t_u64},
    {"to_ms", &t_u64},
};

}  // namespace

constinit const Record kDecisionReceiptGetRequest{"DecisionReceiptGetRequest", {}, kGetFields};
constinit const Type t_decision_receipt_get_request{.k = K::Record, .rec = &kDecisionReceiptGetRequest};
constinit const Record kDecisionReceiptListRequest{"DecisionReceiptListRequest", {}, kPageFields};
constinit const Type t_decision_receipt_list_request{.k = K::Record, .rec = &kDecisionReceiptListRequest};
constinit const Record kDecisionReceiptTimelineRequest{"DecisionReceiptTimelineRequest", {}, kPageFields};
constinit const Type t_decision_receipt_timeline_request{.k = K::Record,
                                                         .rec = &kDecisionReceiptTimelineRequest};
constinit const Record kDecisionJobStatusRequest{"DecisionJobStatusRequest", {}, kJobFields};
constinit const Type t_decision_job_status_request{.k = K::Record, .rec = &kDecisionJobStatusRequest};
constinit const Record kRecordWindow{"RecordWindow", {}, kWindowFields};
constinit const Type t_record_window{.k = K::Record, .rec = &kRecordWindow};

}  // namespace ov::protocol::decision
