// Change envelopes and their drafts, with the records they carry: content
// versions and their source positions, change cursors, the material class, the
// upsert/delete operation of item records, feature, evidence and lineage
// records, privacy attestations, data revision references and committed
// versions.
//
// The item records are carried, not interpreted: only the kind of each value is
// checked, and whatever is read is written back. Except for data revision
// references and the mutation draft, these records skip keys they do not know.
#pragma once

#include "codec/schema.hpp"

namespace ov::protocol::change {

// ---- enumerations (versions.cpp, records.cpp)

extern const codec::Enum kMaterialClass;           // attested | repository_snapshot
extern const codec::Type t_material_class;
extern const codec::Enum kRecordOperation;         // upsert | delete
extern const codec::Type t_record_operation;

// ---- versions and cursors (versions.cpp)

extern const codec::Enum kContentVersionPosition;  // adjacently tagged: sequence | timestamp_millis | opaque
extern const codec::Type t_content_version_position;
extern const codec::Record kContentVersion;
extern const codec::Type t_content_version;        // ContentVersion
extern const codec::Record kChangeCursor;
extern const codec::Type t_change_cursor;          // ChangeCursor
extern const codec::Type t_opt_change_cursor;      // optional ChangeCursor, nil for none
extern const codec::Enum kCommittedVersion;        // graph | native | none
extern const codec::Type t_committed_version;      // CommittedVersion

// ---- item records (records.cpp)

extern const codec::Record kFeatureRecord, kEvidenceRecord, kLineageRecord, kPrivacyAttestation, kDataRevisionRef;
extern const codec::Type t_feature_record, t_feature_record_list;
extern const codec::Type t_evidence_record, t_evidence_record_list;
extern const codec::Type t_lineage_record, t_lineage_record_list;
extern const codec::Type t_privacy_attestation;
extern const codec::Type t_data_revision_ref, t_data_revision_ref_list;  // refuses unknown keys

// ---- envelopes (envelope.cpp)

extern const codec::Record kChangeMutationDraft, kChangeEnvelope, kChangeEnvelopeDraft;
extern const codec::Type t_change_mutation_draft;  // ChangeMutationDraft
extern const codec::Type t_change_envelope;        // ChangeEnvelope
extern const codec::Type t_change_envelope_draft;  // ChangeEnvelopeDraft

}  // namespace ov::protocol::change
