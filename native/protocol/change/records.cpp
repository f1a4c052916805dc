// Item records that change envelopes carry, and the upsert/delete operation each
// of them names. Every record is read from a map (keys by name or by position)
// or from the sequence of its values; keys that name no field, and positions
// past the last field, are skipped with their values. Identifiers and digests
// are free text, the `_msgpack` payloads opaque bytes that are never decoded,
// and no list has a cap.
//
// Data revision references, which market-data requests carry, follow the same
// rules except that they refuse keys they do not know.
#include "protocol/change/change.hpp"

namespace ov::protocol::change {

using namespace ov::codec;

namespace {

constexpr Variant kOperations[] = {{"upsert", "Upsert"}, {"delete", "Delete"}};

constexpr std::uint8_t kLenient = kSeqForm;

constexpr Field kFeatureFields[] = {
    {"feature_id", &t_str},
    {"operation", &t_record_operation},
    {"object_id", &t_str},
    {"kind", &t_str},
    {"value_msgpack", &t_bin},
    {"model_version", &t_str},
};

constexpr Field kEvidenceFields[] = {
    {"evidence_id", &t_str},
    {"operation", &t_record_operation},
    {"object_id", &t_str},
    {"modality", &t_str},
    {"locus_msgpack", &t_bin},
    {"content_digest", &t_str},
};

constexpr Field kLineageFields[] = {
    {"lineage_id", &t_str},
    {"operation", &t_record_operation},
    {"object_id", &t_str},
    {"source_artifact_digest", &t_str},
    {"transform_name", &t_str},
    {"transform_version", &t_str},
    {"parent_content_digests", &t_str_list},
};

constexpr Field kPrivacyFields[] = {
    {"policy_version", &t_str},
    {"sanitizer_version", &t_str},
    {"sanitized_payload_digest", &t_str},
};

constexpr Field kDataRevisionFields[] = {
    {"series_id", &t_str},
    {"source_revision", &t_str},
    {"known_as_of", &t_i64},
};

}  // namespace

constinit const Enum kRecordOperation{"RecordOperation", Repr::External, {}, {}, kOperations};
constinit const Type t_record_operation{.k = K::Enum, .enm = &kRecordOperation};

constinit const Record kFeatureRecord{"FeatureRecord", {}, kFeatureFields, kLenient};
constinit const Record kEvidenceRecord{"EvidenceRecord", {}, kEvidenceFields, kLenient};
constinit const Record kLineageRecord{"LineageRecord", {}, kLineageFields, kLenient};
constinit const Record kPrivacyAttestation{"PrivacyAttestation", {}, kPrivacyFields, kLenient};
constinit const Record kDataRevisionRef{"DataRevisionRef", {}, kDataRevisionFields, kStrict};

constinit const Type t_feature_record{.k = K::Record, .rec = &kFeatureRecord};
constinit const Type t_feature_record_list{.k = K::List, .sub = &t_feature_record};
constinit const Type t_evidence_record{.k = K::Record, .rec = &kEvidenceRecord};
constinit const Type t_evidence_record_list{.k = K::List, .sub = &t_evidence_record};
constinit const Type t_lineage_record{.k = K::Record, .rec = &kLineageRecord};
constinit const Type t_lineage_record_list{.k = K::List, .sub = &t_lineage_record};
constinit const Type t_privacy_attestation{.k = K::Record, .rec = &kPrivacyAttestation};
constinit const Type t_data_revision_ref{.k = K::Record, .rec = &kDataRevisionRef};
constinit const Type t_data_revision_ref_list{.k = K::List, .sub = &t_data_revision_ref};

}  // namespace ov::protocol::change
