/*
 * Builds canonical JSON texts of a policy state and of an identity map, and hashes each under its
 * own format tag. Each anonymous helper appends one record shape to a shared output string,
 * writing members in a fixed order with no white space, so equal inputs give equal bytes.
 * policy_snapshot_json and identity_snapshot_json assemble these pieces, snapshot_digest_hex
 * frames and hashes a text, and build_policy_snapshot runs both and returns the digests together
 * with the data they were taken from.
 */
#include "engine/authority/snapshots.hpp"

#include <algorithm>
#include <vector>

#include "engine/authority/json_text.hpp"
#include "msgpack/digest.hpp"

namespace ov::engine {
namespace {

using json::append_key;
using json::append_string;
using json::append_u64;

// A value outside the enumerators falls back to "Read", so a name is always written; status_name
// and event_name fall back to "requested" in the same way.
std::string_view action_name(GrantAction a) {
  switch (a) {
    case GrantAction::Read: return "Read";
    case GrantAction::Write: return "Write";
    case GrantAction::Admin: return "Admin";
  }
  return "Read";
}

std::string_view lease_action_name(LeaseAction a) { return a == LeaseAction::Write ? "write" : "read"; }

std::string_view status_name(LeaseStatus s) {
  switch (s) {
    case LeaseStatus::Requested: return "requested";
    case LeaseStatus::Active: return "active";
    case LeaseStatus::Revoked: return "revoked";
    case LeaseStatus::Expired: return "expired";
  }
  return "requested";
}

std::string_view event_name(AuditEvent e) {
  switch (e) {
    case AuditEvent::Requested: return "requested";
    case AuditEvent::Approved: return "approved";
    case AuditEvent::Revoked: return "revoked";
    case AuditEvent::Expired: return "expired";
  }
  return "requested";
}

// e.g. {"a","b"} gives ["a","b"], and an empty vector gives [].
void append_text_array(std::string& out, const std::vector<std::string>& items) {
  out.push_back('[');
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) out.push_back(',');
    append_string(out, items[i]);
  }
  out.push_back(']');
}

// An absent value is written as null rather than being left out, so every lease text has the same
// members.
void append_optional_u64(std::string& out, const std::optional<std::uint64_t>& v) {
  if (v) append_u64(out, *v);
  else out += "null";
}

// All is the bare string "All"; every other kind becomes a one-member object keyed by the kind
// name, e.g. Label with text "x" gives {"Label":"x"}.
void append_resource(std::string& out, const GrantResource& r) {
  std::string_view kind;
  switch (r.kind) {
    case ResourceKind::All: append_string(out, "All"); return;
    case ResourceKind::Pattern: kind = "Pattern"; break;
    case ResourceKind::Label: kind = "Label"; break;
    case ResourceKind::Graph: kind = "Graph"; break;
  }
  out.push_back('{');
  append_key(out, kind);
  append_string(out, r.text);
  out.push_back('}');
}

// Members follow the field order of ElevationLease; scopes are written in vector order, which the
// type keeps sorted, so no sort is done here.
void append_lease(std::string& out, const ElevationLease& l) {
  out.push_back('{');
  append_key(out, "elevation_id"); append_string(out, l.elevation_id);
  out += ','; append_key(out, "kind"); append_string(out, l.kind);
  out += ','; append_key(out, "grantee"); append_string(out, l.grantee);
  out += ','; append_key(out, "requester_parties"); append_text_array(out, l.requester_parties);
  out += ','; append_key(out, "approver_parties"); append_text_array(out, l.approver_parties);
  out += ','; append_key(out, "scopes");
  out.push_back('[');
  for (std::size_t i = 0; i < l.scopes.size(); ++i) {
    if (i) out.push_back(',');
    out.push_back('{');
    append_key(out, "graph"); append_string(out, l.scopes[i].graph);
    out += ','; append_key(out, "action"); append_string(out, lease_action_name(l.scopes[i].action));
    out.push_back('}');
  }
  out.push_back(']');
  out += ','; append_key(out, "span_ms"); append_u64(out, l.span_ms);
  out += ','; append_key(out, "justification"); append_string(out, l.justification);
  out += ','; append_key(out, "status"); append_string(out, status_name(l.status));
  out += ','; append_key(out, "requested_at_ms"); append_u64(out, l.requested_at_ms);
  out += ','; append_key(out, "approved_at_ms"); append_optional_u64(out, l.approved_at_ms);
  out += ','; append_key(out, "hard_expires_at_ms"); append_optional_u64(out, l.hard_expires_at_ms);
  out += ','; append_key(out, "ended_at_ms"); append_optional_u64(out, l.ended_at_ms);
  out += ','; append_key(out, "request_digest"); append_string(out, l.request_digest);
  out += ','; append_key(out, "revision"); append_u64(out, l.revision);
  out.push_back('}');
}

void append_audit_entry(std::string& out, const ElevationAuditEntry& a) {
  out.push_back('{');
  append_key(out, "seq"); append_u64(out, a.seq);
  out += ','; append_key(out, "at_ms"); append_u64(out, a.at_ms);
  out += ','; append_key(out, "event"); append_string(out, event_name(a.event));
  out += ','; append_key(out, "elevation_id"); append_string(out, a.elevation_id);
  out += ','; append_key(out, "actor"); append_string(out, a.actor);
  out += ','; append_key(out, "revision"); append_u64(out, a.revision);
  out += ','; append_key(out, "prev"); append_string(out, a.prev);
  out += ','; append_key(out, "chain"); append_string(out, a.chain);
  out.push_back('}');
}

// Leases appear in the std::map's key byte order, each under its map key; audit entries keep their
// append order.
void append_elevations(std::string& out, const ElevationState& e) {
  out.push_back('{');
  append_key(out, "leases");
  out.push_back('{');
  bool first = true;
  for (const auto& [key, lease] : e.leases) {
    if (!first) out.push_back(',');
    first = false;
    append_key(out, key);
    append_lease(out, lease);
  }
  out.push_back('}');
  out += ','; append_key(out, "audit");
  out.push_back('[');
  for (std::size_t i = 0; i < e.audit.size(); ++i) {
    if (i) out.push_back(',');
    append_audit_entry(out, e.audit[i]);
  }
  out.push_back(']');
  out += ','; append_key(out, "next_seq"); append_u64(out, e.next_seq);
  out.push_back('}');
}

// Manager becomes {"Manager":{"subordinates":[...]}}, with subordinates in stored order.
void append_identity_role(std::string& out, const IdentityRole& role) {
  switch (role.kind) {
    case IdentityRoleKind::System: append_string(out, "System"); return;
    case IdentityRoleKind::Agent: append_string(out, "Agent"); return;
    case IdentityRoleKind::Manager:
      out += "{\"Manager\":{\"subordinates\":";
      append_text_array(out, role.subordinates);
      out += "}}";
      return;
  }
}

}  // namespace

std::string policy_snapshot_json(const PolicyState& state) {
  std::string out;
  out.reserve(128);

  // The roles map's own order is not observable: write them sorted by name.
  std::vector<const PolicyRole*> roles;
  // Pointers avoid copying roles; they stay valid because state is not modified during the call.
  roles.reserve(state.roles.size());
  for (const auto& entry : state.roles) roles.push_back(&entry.second);
  std::sort(roles.begin(), roles.end(), [](const PolicyRole* a, const PolicyRole* b) {
    // Equal names under different keys still sort deterministically.
    if (a->name != b->name) return a->name < b->name;
    // Roles with the same name and the same parents write identical text, so their relative order
    // cannot change the output.
    return a->parents < b->parents;
  });

  out.push_back('{');
  append_key(out, "roles");
  out.push_back('{');
  for (std::size_t i = 0; i < roles.size(); ++i) {
    if (i) out.push_back(',');
    // The member key is the role's name field, not its map key.
    append_key(out, roles[i]->name);
    out.push_back('{');
    append_key(out, "name"); append_string(out, roles[i]->name);
    out += ','; append_key(out, "parents"); append_text_array(out, roles[i]->parents);
    out.push_back('}');
  }
  out.push_back('}');

  out += ','; append_key(out, "grants");
  out.push_back('[');
  // Grants keep insertion order, so the same set of grants in a different order gives a different
  // digest.
  for (std::size_t i = 0; i < state.grants.size(); ++i) {
    const PolicyGrant& g = state.grants[i];
    if (i) out.push_back(',');
    out.push_back('{');
    append_key(out, "role"); append_string(out, g.role);
    out += ','; append_key(out, "resource"); append_resource(out, g.resource);
    out += ','; append_key(out, "action"); append_string(out, action_name(g.action));
    out += ','; append_key(out, "effect"); append_string(out, g.effect == GrantEffect::Deny ? "Deny" : "Allow");
    out.push_back('}');
  }
  out.push_back(']');

  // The member is left out when there are no leases and no audit entries, even if next_seq is
  // nonzero.
  if (!state.elevations.leases.empty() || !state.elevations.audit.empty()) {
    out += ','; append_key(out, "elevations");
    append_elevations(out, state.elevations);
  }
  out.push_back('}');
  return out;
}

// Each identity is written under its map key, with agent_id repeated inside the object.
std::string identity_snapshot_json(const IdentityMap& identities) {
  std::string out;
  out.push_back('{');
  bool first = true;
  for (const auto& [key, id] : identities) {
    if (!first) out.push_back(',');
    first = false;
    append_key(out, key);
    out.push_back('{');
    append_key(out, "agent_id"); append_string(out, id.agent_id);
    out += ','; append_key(out, "role"); append_identity_role(out, id.role);
    out += ','; append_key(out, "teams"); append_text_array(out, id.teams);
    out += ','; append_key(out, "roles"); append_text_array(out, id.roles);
    out.push_back('}');
  }
  out.push_back('}');
  return out;
}

// The zero byte between tag and text means bytes cannot move between them without changing the
// hashed input: tag "a" with "bc" hashes "a\0bc", which differs from tag "ab" with "c".
std::string snapshot_digest_hex(std::string_view tag, std::string_view json_text) {
  std::string framed;
  framed.reserve(tag.size() + 1 + json_text.size());
  framed += tag;
  framed.push_back('\0');
  framed += json_text;
  const ov::mp::Digest32 digest = ov::mp::sha256(framed);
  return ov::mp::hex_lower(digest);
}

// Takes its arguments by value, so the hashed data is moved into the snapshot without another
// copy.
PolicySnapshot build_policy_snapshot(PolicyState state, IdentityMap identities, std::uint64_t version) {
  PolicySnapshot snap;
  {
    // Each text exists only inside its own block, so at most one serialized text is held at a
    // time.
    const std::string policy_text = policy_snapshot_json(state);
    snap.policy_digest = snapshot_digest_hex(kPolicySnapshotTag, policy_text);
  }
  {
    const std::string identity_text = identity_snapshot_json(identities);
    snap.identity_digest = snapshot_digest_hex(kIdentitySnapshotTag, identity_text);
  }
  snap.state = std::move(state);
  snap.version = version;
  snap.identities = std::move(identities);
  return snap;
}

}  // namespace ov::engine
