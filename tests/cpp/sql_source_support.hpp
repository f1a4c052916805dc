// Helpers of the SQL-source tests: both intakes of one reader (buffered values
// of a request, and the byte stream of `_prepare_sql_source_batch`), map
// entries for building variations, and a reference batch in canonical form.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "codec/codec.hpp"
#include "codec_test_support.hpp"
#include "protocol/sql_source/sql_source.hpp"

namespace ov::sql_test {

using namespace ov::codec::testing;
using ov::codec::Type;

// Reads `input` (one whole MessagePack value) as `t` with the byte-stream rules
// and writes the tree back: the bytes, or the reader's error text.
inline Outcome run_stream(const Type& t, std::string_view input) {
  ov::mp::Reader r(input);
  ov::mp::Err e;
  ov::mp::Value v;
  Outcome o;
  if (!ov::mp::decode_value(r, v, e) || r.remaining() != 0) {
    o.error = "test input is not one value: " + e.text;
    return o;
  }
  ov::codec::Ctx c;
  c.stream = true;
  ov::codec::Node n;
  if (!ov::codec::read(t, v, n, c)) {
    o.error = c.err.text;
    return o;
  }
  ov::mp::Writer w;
  ov::codec::write(w, n);
  o.ok = !w.failed;
  o.bytes = std::move(w.out);
  if (!o.ok) o.error = "write failed";
  return o;
}

// A case read by both intakes: what each must give.
struct TwoWay {
  std::string name;
  std::string input;
  Want buffered;
  Want stream;
};

inline void check_two_way(const Type& t, const TwoWay& c) {
  EXPECT_EQ(run(t, c.input).show(), c.buffered.show()) << c.name << " (buffered)\n  input: " << hex(c.input);
  EXPECT_EQ(run_stream(t, c.input).show(), c.stream.show()) << c.name << " (stream)\n  input: " << hex(c.input);
}
inline void check_two_way_all(const Type& t, std::initializer_list<TwoWay> cases) {
  for (const TwoWay& c : cases) check_two_way(t, c);
}
// The same outcome in both intakes.
inline void check_both(const Type& t, const Case& c) { check_two_way(t, {c.name, c.input, c.want, c.want}); }
inline void check_both_all(const Type& t, std::initializer_list<Case> cases) {
  for (const Case& c : cases) check_both(t, c);
}

// ---- map entries, for variations of a record

using Entries = std::vector<std::pair<std::string, std::string>>;

inline std::string as_map(const Entries& e) {
  std::string out = M(e.size());
  for (const auto& [k, v] : e) out += k + v;
  return out;
}
inline std::string as_array(const Entries& e) {
  std::string out = A(e.size());
  for (const auto& kv : e) out += kv.second;
  return out;
}
inline Entries without(Entries e, std::string_view key) {
  std::erase_if(e, [&](const auto& kv) { return kv.first == S(key); });
  return e;
}
inline Entries with(Entries e, std::string_view key, std::string value) {
  for (auto& kv : e)
    if (kv.first == S(key)) kv.second = std::move(value);
  return e;
}
inline Entries plus(Entries e, std::string key, std::string value) {
  e.emplace_back(std::move(key), std::move(value));
  return e;
}
inline Entries reversed(Entries e) { return Entries(e.rbegin(), e.rend()); }
inline Entries by_index(Entries e) {
  for (std::size_t i = 0; i < e.size(); ++i) e[i].first = U(i);
  return e;
}
inline std::string value_of(const Entries& e, std::string_view key) {
  for (const auto& kv : e)
    if (kv.first == S(key)) return kv.second;
  return {};
}

// ---- cells and positions in their canonical form

inline std::string cell(std::string_view kind, std::string payload) {
  return map({{S("kind"), S(kind)}, {S("value"), std::move(payload)}});
}
inline std::string null_cell() { return map({{S("kind"), S("null")}}); }
inline std::string position(std::string_view kind, std::string payload) { return cell(kind, std::move(payload)); }
inline std::string sequence(std::uint64_t n) { return position("sequence", U(n)); }
inline std::string opaque(std::string_view type, std::string_view token) {
  return position("opaque", map({{S("cursor_type"), S(type)}, {S("value"), S(token)}}));
}
inline std::string descriptor(std::string_view provider, std::string_view dataset, std::string_view metadata) {
  return map({{S("provider"), S(provider)}, {S("dataset"), S(dataset)}, {S("metadata"), B(metadata)}});
}
inline std::string mapping(std::string_view format, std::string_view content) {
  return map({{S("format"), S(format)}, {S("content"), B(content)}});
}

inline const std::string kDigestHex = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

// The reference batch, every value in canonical form and the fields in
// declaration order: its map is its own canonical writing.
inline Entries reference_batch() {
  return {{S("source"), S("pg-main")},
          {S("partition"), S("p0")},
          {S("position"), sequence(5)},
          {S("expected_previous"), sequence(4)},
          {S("source_descriptor"), descriptor("pg", "sales", R"({"region":"eu"})")},
          {S("mapping_descriptor"), mapping("r2rml", "map")},
          {S("table"), S("orders")},
          {S("columns"), texts({"id", "name"})},
          {S("rows"), arr({arr({cell("int", U(1)), cell("text", S("a"))}), arr({cell("int", U(2)), null_cell()})})},
          {S("expected_schema_version"), U(3)},
          {S("expected_schema_digest"), S(kDigestHex)}};
}

}  // namespace ov::sql_test
