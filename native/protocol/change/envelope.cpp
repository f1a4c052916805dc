// Change envelopes, their drafts, and the mutation draft a draft holds.
//
// An envelope carries one committed change: the mutation batch that made it, the
// content version it produced, optionally its position in the source's change
// stream, the blobs it references, the derived feature, evidence, policy and
// lineage records, the privacy attestation of its payload, its material class
// and, optionally, a commit sequence and a commit descriptor reference. A draft
// carries the same before commit, with a mutation draft in place of the batch
// and no commit fields. Nothing else is checked: the schema version is not
// compared with a supported one, lists have no cap, identifiers and digests are
// plain text, and digests the envelope asserts are carried, not verified.
//
// Envelopes and drafts skip keys they do not know; the mutation draft refuses
// them. All three may arrive as the sequence of their values. Fields that may be
// absent are defaulted (not optional) so that a sequence may end before them;
// optional ones are none then and are left out on output, as is the material
// class when it is `attested`.
#include "codec/node.hpp"
#include "protocol/access/policy_record.hpp"
#include "protocol/change/change.hpp"
#include "protocol/mutation/mutation.hpp"
#include "protocol/storage/blob_reference.hpp"

namespace ov::protocol::change {

using namespace ov::codec;
using access::t_policy_record_list;
using storage::t_blob_reference_list;

namespace {

constexpr std::uint8_t kLenient = kSeqForm;

constexpr Field kMutationDraftFields[] = {
    {"batch_id", &t_str},
    {"placement_epoch", &t_u64, Presence::Default},  // 0 when absent, always written
    {"expected_graph_version", &t_opt_u64, Presence::Default, Skip::IfAbsent},
    {"fencing_token", &t_opt_u64, Presence::Default, Skip::IfAbsent},
    {"operations", &mutation::t_mutation_operation_list},
    {"outbox", &mutation::t_mutation_outbox_intent_list, Presence::Default},
};

constexpr Field kEnvelopeFields[] = {
    {"schema_version", &t_u16},
    {"envelope_id", &t_str},
    {"mutation", &mutation::t_mutation_batch},
    {"content_version", &t_content_version},
    {"cursor", &t_opt_change_cursor, Presence::Default, Skip::IfAbsent},
    {"blobs", &t_blob_reference_list, Presence::Default},
    {"features", &t_feature_record_list, Presence::Default},
    {"evidence", &t_evidence_record_list, Presence::Default},
    {"policies", &t_policy_record_list, Presence::Default},
    {"lineage", &t_lineage_record_list, Presence::Default},
    {"privacy", &t_privacy_attestation},
    {"material_class", &t_material_class, Presence::Default, Skip::IfVariant, 0},
    {"commit_seq", &t_opt_u64, Presence::Default, Skip::IfAbsent},
    {"commit_descriptor_ref", &t_opt_str, Presence::Default, Skip::IfAbsent},
};
constexpr std::size_t kEnvelopeMaterialClass = 11;

// The order differs from the envelope's: the privacy attestation and the
// material class come before the content version, and the lists in reverse.
constexpr Field kDraftFields[] = {
    {"schema_version", &t_u16},
    {"envelope_id", &t_str},
    {"mutation", &t_change_mutation_draft},
    {"privacy", &t_privacy_attestation},
    {"material_class", &t_material_class, Presence::Default, Skip::IfVariant, 0},
    {"content_version", &t_content_version},
    {"cursor", &t_opt_change_cursor, Presence::Default, Skip::IfAbsent},
    {"lineage", &t_lineage_record_list, Presence::Default},
    {"policies", &t_policy_record_list, Presence::Default},
    {"evidence", &t_evidence_record_list, Presence::Default},
    {"features", &t_feature_record_list, Presence::Default},
    {"blobs", &t_blob_reference_list, Presence::Default},
};
constexpr std::size_t kDraftMaterialClass = 4;

// An absent material class is `attested` (the default value of an enumeration
// is otherwise nil).
void default_material_class(Node& field) {
  if (field.t != Node::Nil) return;
  field.t = Node::Var;
  field.enm = &kMaterialClass;
  field.variant = 0;
}

bool envelope_defaults(Node& value, Ctx&) {
  default_material_class(value.kids[kEnvelopeMaterialClass]);
  return true;
}

bool draft_defaults(Node& value, Ctx&) {
  default_material_class(value.kids[kDraftMaterialClass]);
  return true;
}

}  // namespace

constinit const Record kChangeMutationDraft{"ChangeMutationDraft", {}, kMutationDraftFields, kStrict};
constinit const Type t_change_mutation_draft{.k = K::Record, .rec = &kChangeMutationDraft};

constinit const Record kChangeEnvelope{"ChangeEnvelope", {}, kEnvelopeFields, kLenient, envelope_defaults};
constinit const Type t_change_envelope{.k = K::Record, .rec = &kChangeEnvelope};

constinit const Record kChangeEnvelopeDraft{"ChangeEnvelopeDraft", {}, kDraftFields, kLenient, draft_defaults};
constinit const Type t_change_envelope_draft{.k = K::Record, .rec = &kChangeEnvelopeDraft};

}  // namespace ov::protocol::change
