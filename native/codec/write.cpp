// Writing canonical trees: records as maps in declaration order (fields left out
// by their skip rule), enumerations in their declared representation.
#include "codec/codec.hpp"

namespace ov::codec {

using ov::mp::Writer;

namespace {

// Tests the value against the field's skip rule. A value whose type the rule does not look at is
// kept, so IfZero omits only an integer 0, and IfEmpty omits Nil or a string, binary, array or map
// with neither kids nor bytes.
bool skipped(const Field& f, const Node& n) {
  switch (f.skip) {
    case Skip::Never: return false;
    case Skip::IfAbsent: return n.t == Node::Nil;
    case Skip::IfEmpty: return n.t == Node::Nil || ((n.t == Node::Arr || n.t == Node::Map || n.t == Node::Str || n.t == Node::Bin) && n.kids.empty() && n.s.empty());
    case Skip::IfFalse: return n.t == Node::Bool && !n.b;
    case Skip::IfZero: return (n.t == Node::UInt || n.t == Node::SInt) && n.u == 0;
    case Skip::IfVariant: return n.t == Node::Var && n.variant == f.skip_variant;
  }
  return false;
}

// The map header is written before the fields, so this count must skip exactly what write_fields
// skips. rec.kids is indexed in step with rec.rec->fields.
std::size_t field_count(const Node& rec) {
  std::size_t n = 0;
  for (std::size_t k = 0; k < rec.kids.size(); ++k) n += !skipped(rec.rec->fields[k], rec.kids[k]);
  return n;
}

// Each kept field goes out as its name followed by its value.
void write_fields(Writer& w, const Node& rec) {
  for (std::size_t k = 0; k < rec.kids.size(); ++k) {
    const Field& f = rec.rec->fields[k];
    if (skipped(f, rec.kids[k])) continue;
    w.str(f.name);
    write(w, rec.kids[k]);
  }
}

// An internally tagged value lays its tag and its payload's fields (or map
// entries) into one map.
bool flattens(const Node& payload) {
  return payload.t == Node::Rec || payload.t == Node::Map ||
         (payload.t == Node::Var && payload.enm->repr == Repr::Internal);
}

// Counts the map entries write_flat emits. For example, an internal variant whose payload is a
// record with two kept fields gives 1 + 2 = 3 entries.
std::size_t flat_count(const Node& n) {
  if (n.t == Node::Rec) return field_count(n);
  // A map's kids alternate key and value, so the pairs number half of them.
  if (n.t == Node::Map) return n.kids.size() / 2;
  return 1 + (n.kids.empty() ? 0 : flat_count(n.kids[0]));
}

void write_flat(Writer& w, const Node& n) {
  if (n.t == Node::Rec) return write_fields(w, n);
  if (n.t == Node::Map) {
    for (const Node& k : n.kids) write(w, k);
    return;
  }
  w.str(n.enm->tag);
  w.str(n.enm->variants[n.variant].wire);
  if (!n.kids.empty()) write_flat(w, n.kids[0]);
}

// External gives the bare name or {name: payload}. Internal gives {tag: name} plus the payload's
// flattened entries. Adjacent gives {tag: name, content: payload}.
void write_variant(Writer& w, const Node& n) {
  const Enum& en = *n.enm;
  const std::string_view name = en.variants[n.variant].wire;
  const Node* payload = n.kids.empty() ? nullptr : &n.kids[0];
  switch (en.repr) {
    case Repr::External:
      if (!payload) return w.str(name);
      w.map_header(1);
      w.str(name);
      return write(w, *payload);
    case Repr::Internal:
      if (payload && flattens(*payload)) {
        w.map_header(1 + flat_count(*payload));
        w.str(en.tag);
        w.str(name);
        return write_flat(w, *payload);
      }
      w.map_header(1);
      w.str(en.tag);
      return w.str(name);
    case Repr::Adjacent:
      // The content entry is there only with a payload.
      w.map_header(payload ? 2 : 1);
      w.str(en.tag);
      w.str(name);
      if (!payload) return;
      w.str(en.content);
      return write(w, *payload);
  }
}

}  // namespace

void write(Writer& w, const Node& n) {
  switch (n.t) {
    case Node::Nil: return w.nil();
    case Node::Bool: return w.boolean(n.b);
    case Node::UInt: return w.uint(n.u);
    case Node::SInt: return w.sint(n.i);
    // F32 values are held as double and narrowed to float bits here.
    case Node::F32: return w.f32_bits(ov::mp::double_to_f32_bits(n.f));
    case Node::F64: return w.f64(n.f);
    case Node::Str: return w.str(n.s);
    case Node::Bin: return w.bin(n.s);
    case Node::Raw: return w.raw(n.s);
    case Node::Arr:
      w.array_header(n.kids.size());
      for (const Node& k : n.kids) write(w, k);
      return;
    case Node::Map:
      w.map_header(n.kids.size() / 2);
      for (const Node& k : n.kids) write(w, k);
      return;
    case Node::Rec:
      w.map_header(field_count(n));
      return write_fields(w, n);
    case Node::Var:
      return write_variant(w, n);
  }
}

// The OR keeps an earlier failure recorded, and the writer's bytes are moved into the context's
// keeping as a Raw node.
void keep_written(Writer& w, Node& out, Ctx& c) {
  c.unwritable |= w.failed;
  out.t = Node::Raw;
  out.s = c.keep(std::move(w.out));
}

}  // namespace ov::codec
