// The operations of the served-modality service, which holds documents, images,
// audio and video as occurrences: ingest one item or a stream of items, query
// occurrences by segment kind or by a native predicate, delete an occurrence,
// move it to cold storage or restore it, read events, statistics or
// capabilities, collect tombstones, and `authority`, which carries nothing.
//
// Tagged by "operation" inside the operation's map (wherever the tag stands) or
// by the first element of its sequence; the fields stand beside the tag. Every
// record is closed and always written whole, defaults filled in. `authority`
// drops whatever else its map holds. Payloads are carried as bin, unopened.
#include "protocol/ingest/ingest.hpp"
#include "protocol/modality/modality.hpp"

namespace ov::protocol::modality {

using namespace ov::codec;

namespace {

constexpr Variant kModalityKinds[] = {{"document"}, {"image"}, {"audio"}, {"video"}};
constexpr Variant kSegmentKinds[] = {
    {"page"},        {"paragraph"},   {"table"},       {"row"},         {"region"},     {"audio_range"},
    {"video_shot"},  {"frame_range"}, {"time_window"}, {"code_symbol"}, {"trace_span"},
};

}  // namespace

constinit const Enum kServedModalityKind{"ServedModalityKind", Repr::External, {}, {}, kModalityKinds};
constinit const Type t_served_modality_kind{.k = K::Enum, .enm = &kServedModalityKind};
constinit const Enum kServedSegmentKind{"ServedSegmentKind", Repr::External, {}, {}, kSegmentKinds};
constinit const Type t_served_segment_kind{.k = K::Enum, .enm = &kServedSegmentKind};
constinit const Type t_opt_served_segment_kind{K::Opt, &t_served_segment_kind};

namespace {

// Ingest carries the five values of a stream item after its modality. The
// version a caller expects is none (any) when left out; Delete must name one.
constexpr Field kIngestFields[] = {
    {"modality", &t_served_modality_kind},
    {"idempotency_ref", &t_str},
    {"target_occurrence_id", &t_str},
    {"expected_version", &t_opt_u64, Presence::Default},
    {"bundle_msgpack", &t_bin},
    {"source_bytes", &t_bin},
};
constexpr Field kIngestStreamFields[] = {
    {"modality", &t_served_modality_kind},
    {"items", &ingest::t_served_modality_ingest_items},
};
// Paging: no segment kind, no cursor, limit 0 and hot storage only when left out.
constexpr Field kQueryFields[] = {
    {"modality", &t_served_modality_kind},
    {"segment_kind", &t_opt_served_segment_kind, Presence::Default},
    {"after_occurrence_id", &t_opt_str, Presence::Default},
    {"limit", &t_usize, Presence::Default},
    {"include_cold", &t_bool, Presence::Default},
};
// The predicate names the kind of content, so there is no modality.
constexpr Field kNativeQueryFields[] = {
    {"predicate", &t_served_native_predicate},
    {"after_occurrence_id", &t_opt_str, Presence::Default},
    {"limit", &t_usize, Presence::Default},
    {"include_cold", &t_bool, Presence::Default},
};
constexpr Field kDeleteFields[] = {
    {"modality", &t_served_modality_kind},
    {"idempotency_ref", &t_str},
    {"occurrence_id", &t_str},
    {"expected_version", &t_u64},
};
// MoveToCold and Restore.
constexpr Field kOccurrenceFields[] = {
    {"modality", &t_served_modality_kind},
    {"occurrence_id", &t_str},
};
constexpr Field kEventsFields[] = {
    {"modality", &t_served_modality_kind},
    {"after_sequence", &t_u64, Presence::Default},
    {"limit", &t_usize, Presence::Default},
};
// Stats and Capabilities.
constexpr Field kModalityFields[] = {{"modality", &t_served_modality_kind}};
constexpr Field kCollectTombstonesFields[] = {
    {"modality", &t_served_modality_kind},
    {"through_event_sequence", &t_u64},
};

constexpr Record kIngest{"Ingest", "ServedModalityOp", kIngestFields};
constexpr Record kIngestStream{"IngestStream", "ServedModalityOp", kIngestStreamFields};
constexpr Record kQuery{"Query", "ServedModalityOp", kQueryFields};
constexpr Record kNativeQuery{"NativeQuery", "ServedModalityOp", kNativeQueryFields};
constexpr Record kDelete{"Delete", "ServedModalityOp", kDeleteFields};
constexpr Record kMoveToCold{"MoveToCold", "ServedModalityOp", kOccurrenceFields};
constexpr Record kRestore{"Restore", "ServedModalityOp", kOccurrenceFields};
constexpr Record kEvents{"Events", "ServedModalityOp", kEventsFields};
constexpr Record kStats{"Stats", "ServedModalityOp", kModalityFields};
constexpr Record kCollectTombstones{"CollectTombstones", "ServedModalityOp", kCollectTombstonesFields};
constexpr Record kCapabilities{"Capabilities", "ServedModalityOp", kModalityFields};

// In index order.
constexpr Variant kServedModalityOps[] = {
    {"authority", "Authority"},
    {"ingest", "Ingest", Form::Struct, nullptr, &kIngest},
    {"ingest_stream", "IngestStream", Form::Struct, nullptr, &kIngestStream},
    {"query", "Query", Form::Struct, nullptr, &kQuery},
    {"native_query", "NativeQuery", Form::Struct, nullptr, &kNativeQuery},
    {"delete", "Delete", Form::Struct, nullptr, &kDelete},
    {"move_to_cold", "MoveToCold", Form::Struct, nullptr, &kMoveToCold},
    {"restore", "Restore", Form::Struct, nullptr, &kRestore},
    {"events", "Events", Form::Struct, nullptr, &kEvents},
    {"stats", "Stats", Form::Struct, nullptr, &kStats},
    {"collect_tombstones", "CollectTombstones", Form::Struct, nullptr, &kCollectTombstones},
    {"capabilities", "Capabilities", Form::Struct, nullptr, &kCapabilities},
};

}  // namespace

constinit const Enum kServedModalityOp{"ServedModalityOp", Repr::Internal, "operation", {}, kServedModalityOps};
constinit const Type t_served_modality_op{.k = K::Enum, .enm = &kServedModalityOp};

namespace {
constexpr Field kServedModalityParams[] = {{"op", &t_served_modality_op}};
}  // namespace

constinit const Record kServedModality{"ServedModality", "Method", kServedModalityParams, kDenyUnknown};

}  // namespace ov::protocol::modality
