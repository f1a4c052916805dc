// The ingestion rules of a source ingestion batch, in their fixed order:
// checkpoints, records, relationships, the mode's declarations, live ids,
// withdrawals, the rules across lists, and last the envelope measure. The
// first failure decides the message; the batch itself is never changed.
//
// Identities are (stream, record id) pairs compared byte for byte; the sets of
// them live only for one call, point into the batch's own texts and hash them
// with the keyed hash, since the caller chooses every text.
#include <array>
#include <unordered_set>

#include "codec/codec.hpp"
#include "msgpack/keyed_hash.hpp"
#include "msgpack/writer.hpp"
#include "protocol/ingest/source.hpp"

namespace ov::protocol::ingest {

using codec::Node;

namespace {

using Message = std::optional<std::string>;

// ---- texts

enum class TextRule : bool { Required, WhenPresent };

// A labelled text: emptiness first, then the bound. An absent optional text passes.
Message check_text(const Node& n, std::string_view label, TextRule rule) {
  // A nil text passes under both rules. The rule changes only the wording of the emptiness
  // message, so a nil required text is not refused here.
  if (n.t == Node::Nil) return std::nullopt;
  if (n.s.empty())
    return std::string(label) + (rule == TextRule::Required ? " must not be empty" : " must not be empty when present");
  // The bound counts bytes, not characters. A text of 8192 bytes passes and one of 8193 fails,
  // even when multibyte UTF-8 makes it fewer characters.
  if (n.s.size() > kSourceTextLimit) return std::string(label) + " exceeds " + std::to_string(kSourceTextLimit) + " bytes";
  return std::nullopt;
}

// A reference passes with 1 up to kSourceReferenceLimit bytes. Only its text member is read here.
bool bounded_reference(const Node& n) { return !n.s.empty() && n.s.size() <= kSourceReferenceLimit; }

// A payload or properties value whose top-level value is a JSON object.
bool json_object(const Node& n) { return n.t == Node::Map; }

// ---- identities

using Identity = std::pair<std::string_view, std::string_view>;  // stream, record id
using Endpoints = std::pair<Identity, Identity>;                 // source, target

// A record's identity stands where an entity reference's does.
static_assert(kRecordStream == kEntityStream && kRecordRecordId == kEntityRecordId);

// The returned views point into the node's own texts, so an identity, and any set holding it, is
// valid only while the batch is alive and unchanged.
Identity identity_of(const Node& entity_or_record) {
  return {entity_or_record.kids[kEntityStream].s, entity_or_record.kids[kEntityRecordId].s};
}

using IdentitySet = std::unordered_set<Identity, ov::mp::KeyedTextHash>;
using EndpointSet = std::unordered_set<Endpoints, ov::mp::KeyedTextHash>;

// ---- the steps

Message check_checkpoints(const Node& batch) {
  // The provider checkpoint's watermarks may be nil. When present, they must be non-empty and
  // bounded.
  const Node& provider = batch.kids[kBatchProviderCheckpoint];
  if (auto m = check_text(provider.kids[kCheckpointWatermark], "checkpoint watermark", TextRule::WhenPresent)) return m;
  if (auto m = check_text(provider.kids[kCheckpointPendingWatermark], "checkpoint pending watermark", TextRule::WhenPresent)) return m;
  const Node& previous = batch.kids[kBatchExpectedPreviousCheckpoint];
  // With no expected previous checkpoint there is nothing to compare, so the remaining checks are
  // skipped.
  if (previous.t == Node::Nil) return std::nullopt;
  // The streams are compared byte for byte.
  if (previous.kids[kCheckpointStream].s != provider.kids[kCheckpointStream].s)
    return std::string("previous checkpoint stream must match the submitted checkpoint");
  // The digest counts an empty watermark like an absent one, so this comes before
  // the previous checkpoint's own texts are looked at.
  if (source_checkpoint_digest(previous) == source_checkpoint_digest(provider))
    return std::string("provider checkpoint must differ from expected_previous_checkpoint");
  // The previous checkpoint's watermarks are checked only after the stream and digest comparisons
  // have passed.
  if (auto m = check_text(previous.kids[kCheckpointWatermark], "previous cursor watermark", TextRule::WhenPresent)) return m;
  return check_text(previous.kids[kCheckpointPendingWatermark], "previous cursor pending watermark", TextRule::WhenPresent);
}

// The server, tool and source URI of a provenance, under the given labels.
Message check_provenance_texts(const Node& provenance, const std::array<std::string_view, 3>& labels) {
  if (auto m = check_text(provenance.kids[kProvenanceServer], labels[0], TextRule::Required)) return m;
  if (auto m = check_text(provenance.kids[kProvenanceTool], labels[1], TextRule::Required)) return m;
  return check_text(provenance.kids[kProvenanceSourceUri], labels[2], TextRule::Required);
}

// `seen` is filled here and kept for check_across. Within one record the checks run in order, so a
// record with both a wrong stream and an empty id reports the stream.
Message check_records(const Node& batch, std::string_view stream, IdentitySet& seen) {
  const std::string_view connector = batch.kids[kBatchConnector].s;
  for (const Node& r : batch.kids[kBatchRecords].kids) {
    const auto& f = r.kids;
    // The stream comes from the provider checkpoint. Every record must repeat it exactly.
    if (f[kRecordStream].s != stream) return std::string("every source record stream must match the provider checkpoint");
    const Node& provenance = f[kRecordProvenance];
    if (provenance.kids[kProvenanceConnector].s != connector)
      return std::string("source record provenance connector must match the batch connector");
    if (auto m = check_text(f[kRecordRecordId], "source record id", TextRule::Required)) return m;
    // This message is the same one a relationship with an unbounded relation reference returns, so
    // the message alone does not tell which list failed.
    if (!bounded_reference(f[kRecordMappingReference])) return std::string("source ingestion requires bounded mapping references");
    if (auto m = check_text(f[kRecordUpdatedAt], "source updated_at", TextRule::WhenPresent)) return m;
    if (auto m = check_provenance_texts(provenance, {"provenance server", "provenance tool", "provenance source_uri"})) return m;
    if (!json_object(f[kRecordPayload])) return std::string("source record payload must be a JSON object");
    // A duplicate is found only after the record's own checks pass. The first occurrence of an
    // identity is kept and the second is refused.
    if (!seen.insert(identity_of(r)).second) return std::string("source ingestion batch contains a duplicate source identity");
  }
  return std::nullopt;
}

// The endpoint set stays local to this call. check_across later rebuilds identities from the
// relationship nodes instead of using this set.
Message check_relationships(const Node& batch, std::string_view stream) {
  const std::string_view connector = batch.kids[kBatchConnector].s;
  const auto& list = batch.kids[kBatchRelationships].kids;
  EndpointSet seen;
  seen.reserve(list.size());
  for (const Node& r : list) {
    const auto& f = r.kids;
    if (!bounded_reference(f[kRelationshipRelationReference])) return std::string("source ingestion requires bounded mapping references");
    // Both endpoints must name the checkpoint's stream and a non-empty, bounded record id before
    // their identities are compared.
    if (auto m = check_source_entity(f[kRelationshipSource], stream)) return m;
    if (auto m = check_source_entity(f[kRelationshipTarget], stream)) return m;
    const Endpoints ends{identity_of(f[kRelationshipSource]), identity_of(f[kRelationshipTarget])};
    // Both endpoints already share the checkpoint's stream, so this refuses only a relationship
    // whose source and target record ids are equal.
    if (ends.first == ends.second) return std::string("source relationship endpoints must differ");
    const Node& provenance = f[kRelationshipProvenance];
    if (provenance.kids[kProvenanceConnector].s != connector)
      return std::string("source relationship provenance connector must match the batch connector");
    if (auto m = check_provenance_texts(provenance, {"relationship provenance server", "relationship provenance tool",
                                                     "relationship provenance source_uri"}))
      return m;
    // Properties are optional. Nil passes, and any present value must be a map.
    if (f[kRelationshipProperties].t != Node::Nil && !json_object(f[kRelationshipProperties]))
      return std::string("source relationship properties must be a JSON object");
    // Direction counts: (A, B) and (B, A) are distinct endpoint pairs, so both may appear in one
    // batch.
    if (!seen.insert(ends).second) return std::string("source ingestion batch contains duplicate relationship endpoints");
  }
  return std::nullopt;
}

// What each mode may or must declare.
Message check_mode(const Node& batch) {
  const auto& f = batch.kids;
  // Nil means no live set was declared. An empty list is a declared, empty live set, which the
  // reconcile branch treats differently.
  const bool has_live = f[kBatchAuthoritativeLiveIds].t != Node::Nil;
  const Node& approval = f[kBatchEmptyAuthoritativeApproval];
  const bool has_approval = approval.t != Node::Nil;
  // Withdrawals are judged by emptiness alone, so an empty list counts as none.
  const bool has_withdrawals = !f[kBatchWithdrawals].kids.empty();
  // Every variant other than full and delta takes the reconcile branch.
  switch (f[kBatchMode].variant) {
    case kModeFull: {
      if (has_live || has_withdrawals)
        return std::string("full ingestion is non-authoritative and cannot declare reconciliation state");
      // A snapshot is empty only with no records and no relationships. For example, 0 records and
      // 1 relationship is not empty, so an approval there is refused.
      const bool empty_snapshot = f[kBatchRecords].kids.empty() && f[kBatchRelationships].kids.empty();
      if (empty_snapshot && !has_approval)
        return std::string("empty full ingestion requires a governed authoritative-empty approval");
      // has_approval already holds here, so this refuses only an empty or oversized approval text.
      if (empty_snapshot) return check_text(approval, "empty authoritative approval", TextRule::Required);
      if (has_approval) return std::string("empty authoritative approval is valid only for an empty full snapshot");
      return std::nullopt;
    }
    case kModeDelta:
      // Delta may still carry withdrawals. check_across then keeps them apart from records and
      // relationship endpoints.
      if (has_live || has_approval) return std::string("delta ingestion cannot declare an authoritative live set");
      return std::nullopt;
    default: {  // reconcile
      if (has_withdrawals) return std::string("reconcile ingestion derives tombstones and forbids caller withdrawals");
      if (!has_live) return std::string("reconcile ingestion requires authoritative_live_ids");
      // The approval is required exactly when the declared live list has no entries, and forbidden
      // otherwise.
      const bool empty_live = f[kBatchAuthoritativeLiveIds].kids.empty();
      if (empty_live && !has_approval) return std::string("empty authoritative reconciliation requires a governed approval");
      if (empty_live) return check_text(approval, "empty authoritative approval", TextRule::Required);
      if (has_approval) return std::string("empty authoritative approval is valid only for an empty live set");
      return std::nullopt;
    }
  }
}

// A nil list is accepted here because check_mode has already required a live list for reconcile
// and refused one in the other modes.
Message check_live_ids(const Node& batch, std::string_view stream, IdentitySet& live) {
  const Node& list = batch.kids[kBatchAuthoritativeLiveIds];
  if (list.t == Node::Nil) return std::nullopt;
  live.reserve(list.kids.size());
  for (const Node& entity : list.kids) {
    if (auto m = check_source_entity(entity, stream)) return m;
    // Uniqueness is by (stream, record id). The second copy of an identity is refused.
    if (!live.insert(identity_of(entity)).second) return std::string("authoritative live ids must be unique");
  }
  return std::nullopt;
}

Message check_withdrawals(const Node& batch, std::string_view stream, IdentitySet& withdrawn) {
  const auto& list = batch.kids[kBatchWithdrawals].kids;
  withdrawn.reserve(list.size());
  for (const Node& w : list) {
    // The entity is checked before the reason, so a withdrawal with both faults reports the
    // entity.
    if (auto m = check_source_entity(w.kids[kWithdrawalEntity], stream)) return m;
    if (auto m = check_text(w.kids[kWithdrawalReason], "source withdrawal reason", TextRule::Required)) return m;
    if (!withdrawn.insert(identity_of(w.kids[kWithdrawalEntity])).second) return std::string("source withdrawals must be unique");
  }
  return std::nullopt;
}

// This must run after the three sets are filled. It relies on them and on the relationship
// endpoints having already passed check_source_entity.
Message check_across(const Node& batch, const IdentitySet& records, const IdentitySet& live, const IdentitySet& withdrawn) {
  const auto& relationships = batch.kids[kBatchRelationships].kids;
  // Withdrawals can be non-empty only in delta mode, since full and reconcile refuse them in
  // check_mode. This block is therefore skipped in the other modes.
  if (!withdrawn.empty()) {
    // The sets are unordered, but every hit returns the same message, so the iteration order
    // cannot change the result.
    for (const Identity& id : records)
      if (withdrawn.contains(id)) return std::string("a source entity cannot be both observed and withdrawn");
    for (const Node& r : relationships)
      if (withdrawn.contains(identity_of(r.kids[kRelationshipSource])) || withdrawn.contains(identity_of(r.kids[kRelationshipTarget])))
        return std::string("a source relationship cannot reference a withdrawn entity");
  }
  // In reconcile mode, every record and both endpoints of every relationship must be live. Live
  // ids that match no record are allowed.
  if (batch.kids[kBatchMode].variant == kModeReconcile) {
    for (const Identity& id : records)
      if (!live.contains(id)) return std::string("every reconciled source record must be in authoritative_live_ids");
    for (const Node& r : relationships)
      if (!live.contains(identity_of(r.kids[kRelationshipSource])) || !live.contains(identity_of(r.kids[kRelationshipTarget])))
        return std::string("reconciled relationship endpoints must be authoritative live ids");
  }
  return std::nullopt;
}

}  // namespace

// The stream is checked first, then the record id as a required bounded text. A nil record id
// therefore passes.
Message check_source_entity(const Node& entity, std::string_view stream) {
  if (entity.kids[kEntityStream].s != stream) return std::string("source entity stream must match the provider checkpoint");
  return check_text(entity.kids[kEntityRecordId], "source entity record id", TextRule::Required);
}

Message measure_source_ingestion_envelope(const Node& batch) {
  // The batch alone, in the request body's form, counted and never held: the
  // sink refuses the write that would pass the limit, and nothing is stored.
  auto sink = ov::mp::Writer::counting(kEnvelopeByteLimit);
  // The whole batch is written into the counting sink. Nothing is kept, only whether the sink
  // refused.
  codec::write(sink, batch);
  // Any failed write of the batch is reported with the single kEnvelopeExceeded message.
  if (sink.failed) return std::string(kEnvelopeExceeded);
  return std::nullopt;
}

Message check_source_ingestion_batch(const Node& batch) {
  // The stream is read once from the provider checkpoint, and every step that needs it is handed
  // this view.
  const std::string_view stream = batch.kids[kBatchProviderCheckpoint].kids[kCheckpointStream].s;
  if (auto m = check_checkpoints(batch)) return m;
  // The sets hold views into `batch` and live only for this call.
  IdentitySet records, live, withdrawn;
  records.reserve(batch.kids[kBatchRecords].kids.size());
  if (auto m = check_records(batch, stream, records)) return m;
  if (auto m = check_relationships(batch, stream)) return m;
  // Records and relationships are checked before the mode, so a full batch with a bad record
  // reports the record, not the mode.
  if (auto m = check_mode(batch)) return m;
  if (auto m = check_live_ids(batch, stream, live)) return m;
  if (auto m = check_withdrawals(batch, stream, withdrawn)) return m;
  if (auto m = check_across(batch, records, live, withdrawn)) return m;
  // The whole-batch encoding runs only for a batch that has passed every other rule.
  return measure_source_ingestion_envelope(batch);
}

bool validate_source_ingestion_batch(Node& batch, codec::Ctx& c) {
  // The first failing rule's message is moved into the context's error unchanged. A passing batch
  // returns true.
  if (auto message = check_source_ingestion_batch(batch)) return c.err.fail(std::move(*message));
  return true;
}

}  // namespace ov::protocol::ingest
