// Every request operation of the table, each with the smallest params its
// declarations accept: read through a whole request frame, written canonically,
// and the written body read again and written unchanged. The params are built
// from the declarations themselves (required fields only, the least value of
// each kind, the first variant of an enumeration); the few operations whose
// checks refuse that value carry hand-written field values below, each with its
// reason. Every operation must pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "codec_test_support.hpp"
#include "protocol/method.hpp"
#include "roundtrip.hpp"

namespace {

using ov::codec::Enum;
using ov::codec::Field;
using ov::codec::Form;
using ov::codec::K;
using ov::codec::Presence;
using ov::codec::Record;
using ov::codec::Repr;
using ov::codec::Type;
using ov::codec::Variant;
namespace t = ov::codec::testing;

const Enum& kOps = ov::protocol::kMethod;

// Nesting beyond this is taken as a declaration that only recursion satisfies
// (an enumeration whose first variant holds itself): the next variant is tried.
constexpr int kMaxDepth = 40;

// ---- hand-written values, for the operations whose checks refuse the built params

// A field's value in hex, replacing the built one (or added, for a field that is not
// required) wherever the record named `record` is built for the operation.
struct FieldValue {
  std::string_view record;
  std::string_view field;
  std::string hex;
};

struct Override {
  std::string_view op;
  std::vector<FieldValue> values;
  std::string_view reason;
};

const std::vector<Override>& overrides();

const Override* override_for(std::string_view op) {
  for (const Override& o : overrides())
    if (o.op == op) return &o;
  return nullptr;
}

// ---- the smallest value of a declared type, as MessagePack

// The override in force while an operation's params are built, and the values it used.
const Override* g_override = nullptr;
std::set<std::pair<std::string_view, std::string_view>> g_used;

const FieldValue* field_value(const Record& r, const Field& f) {
  if (!g_override) return nullptr;
  for (const FieldValue& v : g_override->values)
    if (v.record == r.name && v.field == f.name) {
      g_used.emplace(v.record, v.field);
      return &v;
    }
  return nullptr;
}

bool smallest(const Type& type, std::string& out, int depth);

bool required(const Field& f) { return f.presence == Presence::Required || f.presence == Presence::RequiredLast; }

using Entries = std::vector<std::pair<std::string, std::string>>;  // key bytes, value bytes

std::string str(std::string_view s) { return t::S(s); }

std::string as_map(const Entries& entries) {
  std::string out = t::M(entries.size());
  for (const auto& [k, v] : entries) out += k + v;
  return out;
}

// The required fields of a record, each with its smallest value (or its override).
bool record_entries(const Record& r, Entries& out, int depth) {
  for (const Field& f : r.fields) {
    const FieldValue* given = field_value(r, f);
    if (!required(f) && !given) continue;
    std::string v;
    if (given) v = t::H(given->hex);
    else if (!smallest(*f.type, v, depth + 1)) return false;
    out.emplace_back(str(f.name), std::move(v));
  }
  return true;
}

// The entries a value lays into the map of an internally tagged variant.
bool flat_entries(const Type& type, Entries& out, int depth);

bool variant_value(const Enum& en, const Variant& var, std::string& out, int depth) {
  const std::string name = str(var.wire);
  switch (en.repr) {
    case Repr::External: {
      if (var.form == Form::Unit) { out = name; return true; }
      std::string payload;
      if (var.form == Form::Newtype) {
        if (!smallest(*var.payload, payload, depth + 1)) return false;
      } else {
        Entries fields;
        if (!record_entries(*var.rec, fields, depth + 1)) return false;
        payload = as_map(fields);
      }
      out = t::M(1) + name + payload;
      return true;
    }
    case Repr::Internal: {
      Entries entries{{str(en.tag), name}};
      if (var.form == Form::Struct && !record_entries(*var.rec, entries, depth + 1)) return false;
      if (var.form == Form::Newtype && !flat_entries(*var.payload, entries, depth + 1)) return false;
      out = as_map(entries);
      return true;
    }
    case Repr::Adjacent: {
      Entries entries{{str(en.tag), name}};
      std::string content;
      if (var.form == Form::Newtype && !smallest(*var.payload, content, depth + 1)) return false;
      if (var.form == Form::Struct) {
        Entries fields;
        if (!record_entries(*var.rec, fields, depth + 1)) return false;
        content = as_map(fields);
      }
      if (var.form != Form::Unit) entries.emplace_back(str(en.content), std::move(content));
      out = as_map(entries);
      return true;
    }
  }
  return false;
}

// The first variant (in declaration order) that has a value within the depth budget.
bool enum_value(const Enum& en, std::string& out, int depth) {
  for (const Variant& var : en.variants)
    if (variant_value(en, var, out, depth)) return true;
  return false;
}

bool flat_entries(const Type& type, Entries& out, int depth) {
  if (depth > kMaxDepth) return false;
  switch (type.k) {
    case K::Record: return record_entries(*type.rec, out, depth);
    case K::StrMap: case K::Json: case K::PlainJson: return true;  // the empty map
    case K::Enum: {
      if (type.enm->repr != Repr::Internal) return false;
      for (const Variant& var : type.enm->variants) {
        Entries e{{str(type.enm->tag), str(var.wire)}};
        if (var.form == Form::Struct && !record_entries(*var.rec, e, depth + 1)) continue;
        if (var.form == Form::Newtype && !flat_entries(*var.payload, e, depth + 1)) continue;
        out.insert(out.end(), e.begin(), e.end());
        return true;
      }
      return false;
    }
    default: return false;
  }
}

bool smallest(const Type& type, std::string& out, int depth) {
  if (depth > kMaxDepth) return false;
  switch (type.k) {
    case K::Bool: out = t::kFalse; return true;
    case K::U8: case K::U16: case K::U32: case K::U64: case K::Usize:
    case K::I8: case K::I16: case K::I32: case K::I64: out = t::U(0); return true;
    case K::F32: out = t::F32(0); return true;
    case K::F64: out = t::F64(0); return true;
    case K::Str: case K::Secret: out = str(""); return true;
    case K::Bin: case K::RecordBytes: out = t::B(""); return true;
    case K::U8List: case K::List: case K::StrSet: out = t::A(0); return true;
    case K::StrMap: out = t::M(0); return true;
    case K::Unit: case K::Opt: case K::Json: case K::PlainJson: out = t::kNil; return true;
    case K::Tuple: {
      out = t::A(type.subs.size());
      for (const Type* sub : type.subs) {
        std::string v;
        if (!smallest(*sub, v, depth + 1)) return false;
        out += v;
      }
      return true;
    }
    case K::Array: {
      std::string v;
      if (!smallest(*type.sub, v, depth + 1)) return false;
      out = t::A(type.n) + t::repeat(v, type.n);
      return true;
    }
    case K::Record: {
      Entries fields;
      if (!record_entries(*type.rec, fields, depth)) return false;
      out = as_map(fields);
      return true;
    }
    case K::Enum: case K::Method: return enum_value(*type.enm, out, depth);
    case K::Id: out = str("a"); return true;
    case K::CanonInt: out = str("0"); return true;
    case K::Hex32: out = str(std::string(64, '0')); return true;
    case K::SemDigest: out = str("sha256:" + std::string(64, '0')); return true;
    case K::Custom: return false;  // no declared form to build from
  }
  return false;
}

// Each entry: the operation, the field values it needs, and why the built ones are refused.
const std::vector<Override>& overrides() {
  using ov::test::a;
  using ov::test::b;
  using ov::test::m;
  using ov::test::s;
  static const std::vector<Override> kOverrides = {
      {"ApplyChangeEnvelope",
       {{"AuthorityContext", "ingress_surface", s("quarvel")},
        {"AuthorityContext", "purpose_kind", s("audit")},
        {"AuthorityContext", "operation", s("query")},
        {"AuthorityScope", "kind", s("graph")},
        {"MutationBatch", "identity",
         m({s("tenant"), s("t"), s("scope"), m({s("kind"), s("graph"), s("graph"), s("g")}), s("incarnation_id"),
            s("i"), s("identity_digest"),
            // SHA-256 of the tag, the scope kind byte and the four length-framed texts, as 32 integers.
            "dc0020cca221425fcc99ccae33cc9207cc81cc98cc8501ccdcccb357050064cc86155dccd3ccd6ccecccbb50cc8e65ccd65073"})}},
       "closed vocabularies in the authority context; a scope identity of non-empty texts and their digest"},
      {"SqlSourceBatch",
       {{"SqlSourceDescriptor", "metadata", b("{}")},
        {"SqlSourceMappingDescriptor", "content", b("{}")},
        {"SqlSourceBatch", "columns", a({s("c")})},
        {"SqlSourceBatch", "rows", a({a({m({s("kind"), s("null")})})})}},
       "object metadata, mapping content, and at least one column and one row of its width"},
      {"DecisionCommit",
       {{"Certificate", "model_digest", s(std::string(64, '0'))},
        {"SolverConfigSpec", "node_budget", "01"},
        {"SolverConfigSpec", "max_certificate_leaves", "01"},
        {"SolverConfigSpec", "bound_denominator", "01"}},
       "a certificate's model digest is 64 lowercase hex digits and its solver config lies in the solver's ranges"},
      {"DecisionLog", {{"UnitRationalFields", "denominator", "01"}}, "a unit rational's denominator is not zero"},
      {"SourceIngest", {{"SourceIngestionBatch", "mode", s("delta")}},
       "an empty full snapshot needs an approval; an empty delta needs none"},
  };
  return kOverrides;
}

// The params of a declared operation built from its record, under `o` (or none).
bool build_params(const Variant& var, const Override* o, std::string& params) {
  g_override = o;
  Entries fields;
  const bool ok = record_entries(*var.rec, fields, 0);
  g_override = nullptr;
  if (ok) params = as_map(fields);
  return ok;
}

// ---- running an operation through a request frame

// The params to send for an operation: none for a unit operation, else its
// override or the value built from its record.
bool params_for(const Variant& var, std::string& params) {
  if (var.form == Form::Unit) {
    params.clear();
    return true;
  }
  return build_params(var, override_for(var.wire), params);
}

// A whole request: the envelope fields, then the operation's name and params
// (none given: the frame has no params key).
std::string frame(std::string_view body_entries, std::size_t body_count) {
  return t::M(4 + body_count) + str("id") + t::U(1) + str("graph") + str("g") + str("auth_token") + str("t") +
         str("agent_id") + t::kNil + std::string(body_entries);
}

std::string frame_for(std::string_view op, const std::string& params) {
  std::string body = str("method") + str(op);
  if (!params.empty()) body += str("params") + params;
  return frame(body, params.empty() ? 1 : 2);
}

// A canonical body's entries laid into a frame: the body is a map of one or two entries.
std::string frame_of_body(const std::string& body) {
  const unsigned char header = static_cast<unsigned char>(body[0]);
  return frame(std::string_view(body).substr(1), header & 0x0f);
}

struct FrameRun {
  bool ok = false;
  std::string body;   // canonical body, when ok
  std::string error;  // when not ok
};

FrameRun run_frame(const std::string& f) {
  FrameRun r;
  r.ok = ov::protocol::canonical_request_body(f, r.body, r.error);
  return r;
}

// The canonical body of an operation whose params were accepted must be its name and
// params under the two keys, read the same through the operation value alone, and be
// a fixed point both through a frame and as a value of its own.
void check_canonical(const Variant& var, const std::string& params, const FrameRun& first) {
  const std::string at = "operation " + std::string(var.wire);
  const std::string name_part = t::S("method") + str(var.wire);
  const std::string want_prefix = (var.form == Form::Unit ? t::M(1) : t::M(2)) + name_part;
  ASSERT_EQ(t::hex(first.body.substr(0, want_prefix.size())), t::hex(want_prefix)) << at;
  if (var.form != Form::Unit) {
    EXPECT_EQ(t::hex(first.body.substr(want_prefix.size(), 7)), t::hex(str("params"))) << at;
  }

  // The operation value alone, from the body as sent, writes the same bytes.
  std::string sent = var.form == Form::Unit ? t::M(1) + name_part : t::M(2) + name_part + str("params") + params;
  const t::Outcome direct = t::run(ov::protocol::t_method, sent);
  EXPECT_EQ(direct.show(), "ok: " + t::hex(first.body)) << at;

  // The written body, read again as a value and as a frame, is written unchanged.
  const t::Outcome again = t::run(ov::protocol::t_method, first.body);
  EXPECT_EQ(again.show(), "ok: " + t::hex(first.body)) << at << ": read again as a value";
  const FrameRun framed = run_frame(frame_of_body(first.body));
  EXPECT_TRUE(framed.ok) << at << ": read again in a frame: " << framed.error;
  if (framed.ok) {
    EXPECT_EQ(t::hex(framed.body), t::hex(first.body)) << at << ": read again in a frame";
  }
}

TEST(OperationWalk, TableHasEveryOperationOnceWithItsDeclaration) {
  ASSERT_EQ(kOps.variants.size(), ov::protocol::kMethodCount);
  std::set<std::string_view> names;
  for (const Variant& var : kOps.variants) {
    EXPECT_TRUE(names.insert(var.wire).second) << "operation listed twice: " << var.wire;
    EXPECT_NE(var.form, Form::Newtype) << var.wire;
    if (var.form == Form::Struct) {
      EXPECT_NE(var.rec, nullptr) << var.wire;
    }
  }
}

TEST(OperationWalk, OverridesNameDeclaredOperationsThatNeedThem) {
  std::set<std::string_view> seen;
  for (const Override& o : overrides()) {
    EXPECT_TRUE(seen.insert(o.op).second) << "override listed twice: " << o.op;
    EXPECT_FALSE(o.reason.empty()) << o.op;
    const Variant* var = nullptr;
    for (const Variant& v : kOps.variants)
      if (v.wire == o.op) var = &v;
    ASSERT_NE(var, nullptr) << "override for an operation not in the table: " << o.op;
    ASSERT_EQ(var->form, Form::Struct) << "override for an operation without params: " << o.op;
    // Every value is placed, and the params built without them are really refused
    // (else the override hides nothing and goes).
    g_used.clear();
    std::string params;
    ASSERT_TRUE(build_params(*var, &o, params)) << o.op;
    for (const FieldValue& v : o.values)
      EXPECT_TRUE(g_used.count({v.record, v.field})) << o.op << ": no field " << v.record << "." << v.field;
    if (!build_params(*var, nullptr, params)) continue;
    const FrameRun built = run_frame(frame_for(o.op, params));
    EXPECT_FALSE(built.ok) << "the built params of " << o.op << " are accepted; drop its override";
  }
}

TEST(OperationWalk, EveryOperationReadsAndWritesItsSmallestParams) {
  std::vector<std::string> failed;
  std::map<std::string, std::string> why;
  for (const Variant& var : kOps.variants) {
    const std::string op(var.wire);
    std::string params;
    if (!params_for(var, params)) {
      failed.push_back(op);
      why[op] = "no value could be built from the declarations";
      continue;
    }
    const FrameRun r = run_frame(frame_for(op, params));
    if (!r.ok) {
      failed.push_back(op);
      why[op] = r.error + "\n    params: " + ov::test::compact_hex(params);
      continue;
    }
    check_canonical(var, params, r);
    if (var.form == Form::Unit) {  // nil params are no params
      const FrameRun with_nil = run_frame(frame_for(op, t::kNil));
      EXPECT_EQ(with_nil.ok ? t::hex(with_nil.body) : with_nil.error, t::hex(r.body)) << op << " with nil params";
    }
  }

  // Every operation passes.
  std::string refused;
  for (const std::string& op : failed) refused += "\n  " + op + ": " + why[op];
  EXPECT_TRUE(failed.empty()) << "operations that refuse their smallest params (fix the fault, or add an "
                                 "override with its reason):"
                              << refused;
}

}  // namespace
