// Served-modality operations, their native predicates and speech recognition:
// each case is read from hand-written MessagePack and written back canonically
// (tags first, every field written, defaults filled in, payloads as bin, the
// recording as an array of integers, `minimum_rms` as a 32-bit float).
#include <gtest/gtest.h>

#include <string>

#include "protocol/method.hpp"
#include "protocol/modality/modality.hpp"
#include "protocol/query/operators2.hpp"
#include "roundtrip.hpp"

namespace {

using ov::test::Entries;
using ov::test::a;
using ov::test::b;
using ov::test::check;
using ov::test::err;
using ov::test::m;
using ov::test::method_body;
using ov::test::s;
namespace md = ov::protocol::modality;
namespace q = ov::protocol::query;

// Bound once so each method-level case below hands the same codec to check, paired with the
// expected written bytes or an expected error.
const auto& t_method = ov::protocol::t_method;

// Removes each space character and nothing else, so "82 a6" becomes "82a6". Tabs or newlines would
// stay and the digits are not checked, which lets the byte-for-byte bodies below be written in
// readable groups.
std::string hx(const std::string& spaced) {
  std::string out;
  for (char c : spaced)
    if (c != ' ') out += c;
  return out;
}

// ---- served-modality operations

std::string op_params(const std::string& op) { return "81" + s("op") + op; }
// Nests an operation under the params key `op` of a ServedModality call. op_params prefixes 81,
// the MessagePack header of a one-entry map, so the op's encoding must be a single complete value
// or the params map is malformed.
std::string served(const std::string& op) { return method_body("ServedModality", op_params(op)); }

// The whole body of Stats on images, byte for byte (66 bytes).
const std::string kStatsImageBody = hx(
    "82 a6 6d 65 74 68 6f 64 ae 53 65 72 76 65 64 4d 6f 64 61 6c 69 74 79 a6 70 61 72 61 6d 73 81 a2 6f 70"
    " 82 a9 6f 70 65 72 61 74 69 6f 6e a5 73 74 61 74 73 a8 6d 6f 64 61 6c 69 74 79 a5 69 6d 61 67 65");

// A Query read from its tag and modality alone, written with all five fields.
const std::string kQueryDocument = m({s("operation"), s("query"), s("modality"), s("document"), s("segment_kind"), "c0",
                                      s("after_occurrence_id"), "c0", s("limit"), "00", s("include_cold"), "c2"});
// Expected canonical forms for a Query given only its tag and modality: nil segment kind and
// cursor, limit 0 and include_cold false. WorkedBodies compares both the map and the sequence
// input against these, so changing a default means changing them.
const std::string kQueryVideo = m({s("operation"), s("query"), s("modality"), s("video"), s("segment_kind"), "c0",
                                   s("after_occurrence_id"), "c0", s("limit"), "00", s("include_cold"), "c2"});

// Canonical Ingest entries with expected_version already nil, so they double as the output when
// that field is omitted. ItemsEventsAndTombstones drops the modality to build a stream item, so
// edits here affect both tests.
const Entries kIngest{{{"modality", s("image")}, {"idempotency_ref", s("k")}, {"target_occurrence_id", s("t")},
                       {"expected_version", "c0"}, {"bundle_msgpack", b("B")}, {"source_bytes", b("S")}}};
// An operation map: the tag entry, then the entries.
std::string op_map(const std::string& wire, const Entries& e) {
  // Builds a map header counting the entries plus one for the tag, writes the tag entry, then
  // appends e.map() minus its first two hex digits. Those digits are its header only when the
  // header is a single byte, as for up to fifteen entries. The tag lands first, matching the
  // canonical order, so the same helper can serve as both input and expected output.
  return ov::test::header(true, e.items.size() + 1) + s("operation") + s(wire) + e.map().substr(2);
}

// Nine spellings of Stats on images must all write the same 66 bytes. The variant index 09 names
// stats because tags are numbered in the order Tags lists them, authority 0 through stats 9, and
// the 64-bit cf form of 9 reads the same. The last two cases show a Query given only tag and
// modality gaining its three defaulted fields on the way out.
TEST(ServedModalityMethod, WorkedBodies) {
  const std::string stats_image = m({s("operation"), s("stats"), s("modality"), s("image")});
  check(t_method, {
      {served(stats_image), kStatsImageBody},
      // the tag need not come first
      {served(m({s("modality"), s("image"), s("operation"), s("stats")})), kStatsImageBody},
      // the tag as a variant index, or as bytes
      {served(m({s("operation"), "09", s("modality"), s("image")})), kStatsImageBody},
      {served(m({s("operation"), "cf0000000000000009", s("modality"), s("image")})), kStatsImageBody},
      {served(m({b("operation"), b("stats"), s("modality"), s("image")})), kStatsImageBody},
      // the params key by index
      {method_body("ServedModality", m({"00", stats_image})), kStatsImageBody},
      // sequence form of the operation
      {served(a({s("stats"), s("image")})), kStatsImageBody},
      {served(m({s("operation"), s("query"), s("modality"), s("document")})), served(kQueryDocument)},
      {served(a({s("query"), s("video")})), served(kQueryVideo)},
  });
}

// The params record is closed and map-only. Unlike the operations inside it, its sequence form is
// refused. Its sole field has index 0, so index 1 is out of range, and a second `op` key fails as
// a duplicate.
TEST(ServedModalityMethod, ParamsRefusals) {
  const std::string stats_image = m({s("operation"), s("stats"), s("modality"), s("image")});
  check(t_method, {
      {method_body("ServedModality", a({stats_image})),
       err("invalid type: sequence, expected struct variant Method::ServedModality")},
      {method_body("ServedModality", "c0"), err("invalid type: unit value, expected struct variant Method::ServedModality")},
      {method_body("ServedModality", m({s("ops"), stats_image})), err("unknown field `ops`, expected `op`")},
      {method_body("ServedModality", "80"), err("missing field `op`")},
      {method_body("ServedModality", m({"01", stats_image})),
       err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {method_body("ServedModality", m({s("op"), stats_image, s("op"), stats_image})), err("duplicate field `op`")},
  });
}

// Authority carries no fields. Any other entry, whether before or after the tag, is discarded
// without being parsed, so bad types, repeated keys or nested maps cannot make it fail. Its
// sequence form must hold the tag and nothing more.
TEST(ServedModalityOp, Authority) {
  // The canonical Authority is the tag alone in a one-entry map.
  const std::string authority = m({s("operation"), s("authority")});
  check(md::t_served_modality_op, {
      {authority, hx("81 a9 6f 70 65 72 61 74 69 6f 6e a9 61 75 74 68 6f 72 69 74 79")},
      // whatever else the map holds is dropped unread, even a modality
      {m({s("modality"), s("image"), s("operation"), s("authority"), s("limit"), m({s("x"), "c0"})}), authority},
      {m({"07", s("x"), s("operation"), "00"}), authority},
      // not even judged for repeats or for key kinds no record accepts
      {m({s("operation"), s("authority"), s("x"), "01", s("x"), "02", "cb3ff0000000000000", "c0", "80", "90"}), authority},
      {a({s("authority")}), authority},
      {a({s("authority"), "01"}), err("invalid length 1, expected 0 elements in sequence")},
  });
}

// A tag may be a name or a variant index, but the 16-bit integer form cd0009 is refused as an
// identifier, while fixint 09 and the 64-bit form pass. Names are case-sensitive. Entries met
// before the tag are buffered and judged only once the tag is known, so an unknown or out-of-range
// tag is reported first.
TEST(ServedModalityOp, Tags) {
  // The twelve tags in the order the errors list them, which matches their variant indexes: 12 is
  // the first index out of range and 9 selects stats.
  const std::string names =
      "one of `authority`, `ingest`, `ingest_stream`, `query`, `native_query`, `delete`, `move_to_cold`, `restore`, "
      "`events`, `stats`, `collect_tombstones`, `capabilities`";
  check(md::t_served_modality_op, {
      {m({s("operation"), "0c", s("modality"), s("image")}),
       err("invalid value: integer `12`, expected variant index 0 <= i < 12")},
      {m({s("operation"), s("Stats"), s("modality"), s("image")}), err("unknown variant `Stats`, expected " + names)},
      {m({s("operation"), "cd0009", s("modality"), s("image")}),
       err("invalid type: integer `9`, expected variant identifier")},
      {m({s("operation"), "c0"}), err("invalid type: unit value, expected variant identifier")},
      // the tag is identified when met: an unknown tag ends the read before a later key is judged
      {m({s("operation"), s("stat"), s("operation"), s("stats")}),
       err("unknown variant `stat`, expected " + names)},
      {m({s("operation"), s("stats"), s("operation"), s("stats")}), err("duplicate field `operation`")},
      // entries before the tag are set aside unread: a bad tag fails first, however bad they are
      {m({s("modality"), "c0", s("operation"), s("stat")}), err("unknown variant `stat`, expected " + names)},
      {m({"c2", "c0", s("operation"), "0c"}), err("invalid value: integer `12`, expected variant index 0 <= i < 12")},
      // and are read against the operation once it is known, a field index included
      {m({"00", s("image"), s("operation"), s("stats")}), m({s("operation"), s("stats"), s("modality"), s("image")})},
      {m({s("modality"), "c0", s("operation"), s("stats")}), err("invalid type: unit value, expected string or map")},
      // a key other than str or bin is never the tag
      {m({"00", s("stats")}), err("missing field `operation`")},
      {"80", err("missing field `operation`")},
      {"90", err("missing field `operation`")},
      {m({s("modality"), s("image")}), err("missing field `operation`")},
      {s("stats"), err("invalid type: string \"stats\", expected internally tagged enum ServedModalityOp")},
      {"c0", err("invalid type: unit value, expected internally tagged enum ServedModalityOp")},
  });
}

// q0 is the canonical Query with every default spelled out, and full moves every field away from
// its default. Segment kind index 10 reads as trace_span, the eleventh kind counting page as 0, so
// 11 is out of range. The u64 maximum round-trips as a limit. A limit of -1, a float limit and a
// non-string cursor are refused.
TEST(ServedModalityOp, QueryDefaultsAndValues) {
  const Entries q0{{{"modality", s("document")}, {"segment_kind", "c0"}, {"after_occurrence_id", "c0"},
                    {"limit", "00"}, {"include_cold", "c2"}}};
  // The empty string is a present cursor, written back as a string rather than collapsing to the
  // nil default. The six-element sequence case must yield this same map.
  const Entries full = q0.with("segment_kind", s("trace_span"))
                           .with("after_occurrence_id", s(""))
                           .with("limit", "cfffffffffffffffff")
                           .with("include_cold", "c3");
  check(md::t_served_modality_op, {
      {op_map("query", full), op_map("query", full)},
      {a({s("query"), s("document"), s("trace_span"), s(""), "cfffffffffffffffff", "c3"}), op_map("query", full)},
      {op_map("query", q0.with("limit", "cd0100")), op_map("query", q0.with("limit", "cd0100"))},
      // a segment kind by single-key map or index; nil is none
      {op_map("query", q0.with("segment_kind", m({"0a", "c0"}))), op_map("query", q0.with("segment_kind", s("trace_span")))},
      {op_map("query", q0.with("segment_kind", m({s("page"), "80"}))), op_map("query", q0.with("segment_kind", s("page")))},
      {op_map("query", q0.with("segment_kind", s("document"))),
       err("unknown variant `document`, expected one of `page`, `paragraph`, `table`, `row`, `region`, `audio_range`, "
           "`video_shot`, `frame_range`, `time_window`, `code_symbol`, `trace_span`")},
      {op_map("query", q0.with("segment_kind", m({"0b", "c0"}))),
       err("invalid value: integer `11`, expected variant index 0 <= i < 11")},
      {op_map("query", q0.with("include_cold", "01")), err("invalid type: integer `1`, expected a boolean")},
      {op_map("query", q0.with("limit", "ff")), err("invalid value: integer `-1`, expected usize")},
      {op_map("query", q0.with("limit", "cb3ff0000000000000")), err("invalid type: floating point `1.0`, expected usize")},
      {op_map("query", q0.with("after_occurrence_id", "01")), err("invalid type: integer `1`, expected a string")},
      // a repeated key fails when met, even two nils
      {m({s("operation"), s("query"), s("modality"), s("document"), s("after_occurrence_id"), "c0",
          s("after_occurrence_id"), "c0"}),
       err("duplicate field `after_occurrence_id`")},
      {op_map("query", q0.without("modality")), err("missing field `modality`")},
      {op_map("query", q0.with("x", "c0")),
       err("unknown field `x`, expected one of `modality`, `segment_kind`, `after_occurrence_id`, `limit`, "
           "`include_cold`")},
      {m({s("operation"), s("query"), "05", s("document")}),
       err("invalid value: integer `5`, expected field index 0 <= i < 5")},
      {a({s("query")}), err("invalid length 0, expected struct variant ServedModalityOp::Query with 5 elements")},
      {a({s("query"), s("document"), "c0", "c0", "00", "c2", "c2"}), err("invalid length 6, expected 5 elements in sequence")},
  });
}

// Modality is an enum of unit variants. It may be given as a name, or as a single-key map whose
// key is a name, a bin or an index and whose value is nil or an empty map. Index 3 is video,
// counting document, image, audio, video from 0. A bare bin is refused even though a bin key is
// accepted. Each operation record is closed, so another operation's field is an unknown field.
TEST(ServedModalityOp, Modality) {
  // Expected canonical Stats on video; each accepted spelling below must write exactly this.
  const std::string video = m({s("operation"), s("stats"), s("modality"), s("video")});
  // Wraps any encoding of the modality in a Stats operation, so each case varies only that one
  // value.
  auto stats = [](const std::string& modality) { return m({s("operation"), s("stats"), s("modality"), modality}); };
  check(md::t_served_modality_op, {
      {stats(m({s("video"), "c0"})), video},
      {stats(m({s("video"), "80"})), video},
      {stats(m({"03", "c0"})), video},
      {stats(m({b("video"), "c0"})), video},
      {stats(m({s("video"), "01"})), err("invalid type: integer `1`, expected unit")},
      {stats("80"), err("invalid value: map, expected map with a single key")},
      {stats(m({s("video"), "c0", s("image"), "c0"})), err("invalid value: map, expected map with a single key")},
      {stats(b("image")), err("invalid type: byte array, expected string or map")},
      {stats("01"), err("invalid type: integer `1`, expected string or map")},
      {stats(m({"04", "c0"})), err("invalid value: integer `4`, expected variant index 0 <= i < 4")},
      {stats(m({"c0", "c0"})), err("invalid type: unit value, expected variant identifier")},
      {stats(s("Video")), err("unknown variant `Video`, expected one of `document`, `image`, `audio`, `video`")},
      {stats(s("page")), err("unknown variant `page`, expected one of `document`, `image`, `audio`, `video`")},
      // closed records: a key of another operation is refused
      {m({s("operation"), s("stats"), s("modality"), s("video"), s("limit"), "00"}),
       err("unknown field `limit`, expected `modality`")},
      {m({s("operation"), s("capabilities"), "01", s("video")}),
       err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {a({s("capabilities"), s("video"), "00"}), err("invalid length 2, expected 1 element in sequence")},
      // field keys: 8- and 64-bit indexes only
      {m({s("operation"), s("stats"), "cc00", s("video")}), video},
      {m({s("operation"), s("stats"), "cf0000000000000000", s("video")}), video},
      {m({s("operation"), s("stats"), "cd0000", s("video")}), err("invalid type: integer `0`, expected field identifier")},
      {m({s("operation"), s("stats"), "c2", s("video")}), err("invalid type: boolean `false`, expected field identifier")},
  });
}

// expected_version is optional for Ingest, defaulting to nil, but required for Delete, where it is
// a u64 and nil or -1 is refused. An integer is written in its smallest form, so the 64-bit 5
// comes back as fixint 05. When two fields are missing, the error names target_occurrence_id, the
// earlier in field order. Bytes are refused where a string is expected, and byte lists reject
// values above 255.
TEST(ServedModalityOp, IngestAndDelete) {
  // Delete entries with a present version 7, used both as input and as the written form.
  const Entries del{{{"modality", s("audio")}, {"idempotency_ref", s("k")}, {"occurrence_id", s("o")},
                     {"expected_version", "07"}}};
  check(md::t_served_modality_op, {
      {op_map("ingest", kIngest), op_map("ingest", kIngest)},
      {op_map("ingest", kIngest.without("expected_version")), op_map("ingest", kIngest)},
      {op_map("ingest", kIngest.with("expected_version", "cf0000000000000005")),
       op_map("ingest", kIngest.with("expected_version", "05"))},
      {a({s("ingest"), s("image"), s("k"), s("t"), "c0", b("B"), b("S")}), op_map("ingest", kIngest)},
      // bytes from text or from a list of byte values, written as bin
      {op_map("ingest", kIngest.with("bundle_msgpack", s("ab"))), op_map("ingest", kIngest.with("bundle_msgpack", "c4026162"))},
      {op_map("ingest", kIngest.with("source_bytes", a({"00", "ccff"}))),
       op_map("ingest", kIngest.with("source_bytes", "c40200ff"))},
      {op_map("ingest", kIngest.with("bundle_msgpack", a({"01", "02", "cd012c"}))),
       err("invalid value: integer `300`, expected u8")},
      {op_map("ingest", kIngest.with("bundle_msgpack", "c0")), err("invalid type: unit value, expected byte array")},
      // the short sequence names the missing field's index, past the defaulted version
      {a({s("ingest"), s("image"), s("k"), s("t")}),
       err("invalid length 4, expected struct variant ServedModalityOp::Ingest with 6 elements")},
      {op_map("ingest", kIngest.without("target_occurrence_id").without("bundle_msgpack")),
       err("missing field `target_occurrence_id`")},
      {op_map("ingest", kIngest.with("idempotency_ref", "c40180")), err("invalid value: byte array, expected a string")},
      {op_map("delete", del), op_map("delete", del)},
      {a({s("delete"), s("audio"), s("k"), s("o"), "07"}), op_map("delete", del)},
      {op_map("delete", del.without("expected_version")), err("missing field `expected_version`")},
      {op_map("delete", del.with("expected_version", "c0")), err("invalid type: unit value, expected u64")},
      {op_map("delete", del.with("expected_version", "d0ff")), err("invalid value: integer `-1`, expected u64")},
      {a({s("delete"), s("audio"), s("k"), s("o")}),
       err("invalid length 3, expected struct variant ServedModalityOp::Delete with 4 elements")},
  });
}

// Stream items are Ingest records without a modality, and the item record refuses that key
// outright. Items may mix map and five-element array forms and are all written back as maps.
// Events defaults after_sequence and limit to 0 and keeps 2^32 as a 64-bit value.
// CollectTombstones requires its sequence bound. MoveToCold keeps an empty occurrence id.
TEST(ServedModalityOp, ItemsEventsAndTombstones) {
  // Five entries: kIngest without modality, still holding the nil expected_version.
  const Entries item = kIngest.without("modality");
  const std::string one_item = a({item.map()});
  const Entries stream{{{"modality", s("document")}, {"items", one_item}}};
  // Both counters are at 0, so omitting them reproduces these entries exactly.
  const Entries events{{{"modality", s("audio")}, {"after_sequence", "00"}, {"limit", "00"}}};
  const Entries tomb{{{"modality", s("video")}, {"through_event_sequence", "cd1000"}}};
  check(md::t_served_modality_op, {
      {op_map("ingest_stream", stream.with("items", "90")), op_map("ingest_stream", stream.with("items", "90"))},
      {op_map("ingest_stream", stream), op_map("ingest_stream", stream)},
      {op_map("ingest_stream", stream.with("items", a({"95" + item.values(5), item.seq()}))),
       op_map("ingest_stream", stream.with("items", a({item.map(), item.map()})))},
      // an item array that ends after its target fails at index 3
      {op_map("ingest_stream", stream.with("items", a({"92" + item.values(2)}))),
       err("invalid length 3, expected struct ServedModalityIngestItem with 5 elements")},
      {op_map("ingest_stream", stream.with("items", a({"93" + item.values(3)}))),
       err("invalid length 3, expected struct ServedModalityIngestItem with 5 elements")},
      {op_map("ingest_stream", stream.with("items", m({s("a"), item.map()}))),
       err("invalid type: map, expected a sequence")},
      {op_map("ingest_stream", stream.with("items", a({s("x")}))),
       err("invalid type: string \"x\", expected struct ServedModalityIngestItem")},
      {op_map("ingest_stream", stream.with("items", a({item.with("modality", s("image")).map()}))),
       err("unknown field `modality`, expected one of `idempotency_ref`, `target_occurrence_id`, `expected_version`, "
           "`bundle_msgpack`, `source_bytes`")},
      {op_map("events", events.without("after_sequence").without("limit")), op_map("events", events)},
      {a({s("events"), s("audio"), "cf0000000100000000"}),
       op_map("events", events.with("after_sequence", "cf0000000100000000"))},
      {op_map("events", events.with("after_sequence", "c0")), err("invalid type: unit value, expected u64")},
      {op_map("collect_tombstones", tomb), op_map("collect_tombstones", tomb)},
      {op_map("collect_tombstones", tomb.without("through_event_sequence")),
       err("missing field `through_event_sequence`")},
      {a({s("collect_tombstones"), s("video")}),
       err("invalid length 1, expected struct variant ServedModalityOp::CollectTombstones with 2 elements")},
      {op_map("move_to_cold", Entries{{{"modality", s("image")}, {"occurrence_id", s("")}}}),
       op_map("move_to_cold", Entries{{{"modality", s("image")}, {"occurrence_id", s("")}}})},
      {a({s("restore"), s("image"), s("o")}),
       op_map("restore", Entries{{{"modality", s("image")}, {"occurrence_id", s("o")}}})},
  });
}

// ---- native predicates

std::string pred(const std::string& wire, const Entries& e) {
  // Same construction as op_map but with `predicate` as the tag key, so the same one-byte-header
  // assumption about e.map() applies.
  return ov::test::header(true, e.items.size() + 1) + s("predicate") + s(wire) + e.map().substr(2);
}

// document_lexical with only a term gains a nil page when written. Its sequence form may stop
// after the term, and its variant index is 0. minimum_rms accepts a float or an integer and is
// written as f32: 0.1 as a double narrows to ca3dcccccd and the integer 2 becomes 2.0. A double
// beyond the f32 range becomes +infinity, and a negative NaN stays negative. A window whose start
// passes its end is not rejected.
TEST(ServedNativePredicate, WorkedBytes) {
  const std::string cat = hx("83 a9 70 72 65 64 69 63 61 74 65 b0 64 6f 63 75 6d 65 6e 74 5f 6c 65 78 69 63 61 6c"
                             " a4 74 65 72 6d a3 63 61 74 a4 70 61 67 65 c0");
  // The canonical audio window: start 1, end 2, and minimum_rms already in f32 form, so each case
  // varies one field against it.
  const Entries audio{{{"start_ms", "01"}, {"end_ms", "02"}, {"minimum_rms", "ca3dcccccd"}}};
  check(md::t_served_native_predicate, {
      {m({s("predicate"), s("document_lexical"), s("term"), s("cat")}), cat},
      {m({s("term"), s("cat"), s("predicate"), s("document_lexical")}), cat},
      {a({s("document_lexical"), s("cat")}), cat},
      {a({s("document_lexical"), s("cat"), "c0"}), cat},
      {m({s("predicate"), s("document_lexical"), s("term"), s("")}),
       pred("document_lexical", Entries{{{"term", s("")}, {"page", "c0"}}})},
      {a({"00", s("cat"), "cd0100"}), pred("document_lexical", Entries{{{"term", s("cat")}, {"page", "cd0100"}}})},
      // minimum_rms narrowed to 32 bits: 0.1 and the integer 2
      {pred("audio_window", audio.with("minimum_rms", "cb3fb999999999999a")), pred("audio_window", audio)},
      {m({s("predicate"), "03", s("start_ms"), "01", s("end_ms"), "02", s("minimum_rms"), "02"}),
       pred("audio_window", audio.with("minimum_rms", "ca40000000"))},
      // beyond the 32-bit range: an infinity
      {pred("audio_window", audio.with("minimum_rms", "cb7fefffffffffffff")),
       pred("audio_window", audio.with("minimum_rms", "ca7f800000"))},
      // a NaN keeps its sign when narrowed
      {pred("audio_window", audio.with("minimum_rms", "cbfff8000000000000")),
       pred("audio_window", audio.with("minimum_rms", "caffc00000"))},
      {pred("audio_window", audio.with("minimum_rms", "c0")), err("invalid type: unit value, expected f32")},
      // a window running backwards is kept
      {pred("audio_window", audio.with("start_ms", "05")), pred("audio_window", audio.with("start_ms", "05"))},
  });
}

// image_region fields are f64 and kept bit for bit, NaN and a negative height included. Integers
// and the f32 1.0 widen to f64, and indexes 0 to 3 address x, y, width and height. The perceptual
// hash takes the u64 maximum, but maximum_distance is a u8. A page must fit u32: 65536 in its
// 32-bit form passes and 2^32 fails.
TEST(ServedNativePredicate, Variants) {
  const Entries region{{{"x", "cb0000000000000000"}, {"y", "cb3ff0000000000000"}, {"width", "cb7ff8000000000000"},
                        {"height", "cbbff0000000000000"}}};
  // The hash sits at the u64 maximum and maximum_distance at 255, the top of u8, so 256 is the
  // first value refused.
  const Entries hash{{{"hash", "cfffffffffffffffff"}, {"maximum_distance", "ccff"}}};
  const Entries video{{{"start_ms", "00"}, {"end_ms", "cd03e8"}, {"keyframes_only", "c3"}}};
  check(md::t_served_native_predicate, {
      // NaN and a negative height kept bit for bit; integers widen to f64
      {pred("image_region", region), pred("image_region", region)},
      {a({s("image_region"), "00", "01", "cb7ff8000000000000", "ff"}), pred("image_region", region)},
      {pred("image_region", region.with("y", "ca3f800000")), pred("image_region", region)},
      {m({s("predicate"), s("image_region"), "00", "00", "01", "01", "02", "cb7ff8000000000000", "03", "ff"}),
       pred("image_region", region)},
      {pred("image_region", region.with("depth", "00")),
       err("unknown field `depth`, expected one of `x`, `y`, `width`, `height`")},
      {m({s("predicate"), s("image_region"), "04", "00"}),
       err("invalid value: integer `4`, expected field index 0 <= i < 4")},
      {pred("image_region", region.with("x", s("0"))), err("invalid type: string \"0\", expected f64")},
      {pred("image_perceptual_hash", hash), pred("image_perceptual_hash", hash)},
      {pred("image_perceptual_hash", hash.with("maximum_distance", "cd0100")),
       err("invalid value: integer `256`, expected u8")},
      {pred("image_perceptual_hash", hash.with("maximum_distance", "ff")),
       err("invalid value: integer `-1`, expected u8")},
      {pred("video_window", video), pred("video_window", video)},
      {pred("video_window", video.with("keyframes_only", "01")), err("invalid type: integer `1`, expected a boolean")},
      {pred("document_lexical", Entries{{{"term", s("t")}, {"page", "ce00010000"}}}),
       pred("document_lexical", Entries{{{"term", s("t")}, {"page", "ce00010000"}}})},
      {pred("document_lexical", Entries{{{"term", s("t")}, {"page", "cf0000000100000000"}}}),
       err("invalid value: integer `4294967296`, expected u32")},
      {m({s("predicate"), s("document_lexical"), s("term"), s("t"), s("page"), "c0", s("page"), "c0"}),
       err("duplicate field `page`")},
  });
}

// When several fields are absent, the first in declaration order is named: start_ms comes before
// minimum_rms. The five predicate variants leave index 5 out of range. An empty map or sequence
// reports the missing tag, and scalars are refused before any tag is sought.
TEST(ServedNativePredicate, Refusals) {
  check(md::t_served_native_predicate, {
      {m({s("predicate"), s("audio_window"), s("start_ms"), "01", s("end_ms"), "02"}), err("missing field `minimum_rms`")},
      {m({s("predicate"), s("audio_window")}), err("missing field `start_ms`")},
      {a({s("audio_window"), "01", "02"}),
       err("invalid length 2, expected struct variant ServedNativePredicate::AudioWindow with 3 elements")},
      {a({s("image_perceptual_hash"), "07", "03", "09"}), err("invalid length 3, expected 2 elements in sequence")},
      {a({s("document_lexical")}),
       err("invalid length 0, expected struct variant ServedNativePredicate::DocumentLexical with 2 elements")},
      {m({s("predicate"), "05"}), err("invalid value: integer `5`, expected variant index 0 <= i < 5")},
      {m({s("predicate"), s("text")}),
       err("unknown variant `text`, expected one of `document_lexical`, `image_region`, `image_perceptual_hash`, "
           "`audio_window`, `video_window`")},
      {"80", err("missing field `predicate`")},
      {"90", err("missing field `predicate`")},
      {m({s("predicate"), s("video_window"), s("predicate"), s("video_window")}), err("duplicate field `predicate`")},
      {s("x"), err("invalid type: string \"x\", expected internally tagged enum ServedNativePredicate")},
      {"07", err("invalid type: integer `7`, expected internally tagged enum ServedNativePredicate")},
      {"c0", err("invalid type: unit value, expected internally tagged enum ServedNativePredicate")},
  });
}

// A native query nests a predicate in any accepted form, here its two-element sequence, and writes
// it back in canonical map form with its nil page. The record has no modality field. An empty
// predicate map reports its own missing tag, which reads the same as the outer record missing its
// predicate.
TEST(ServedModalityOp, NativeQuery) {
  // The canonical written predicate, expected inside each successful case.
  const std::string cat = pred("document_lexical", Entries{{{"term", s("cat")}, {"page", "c0"}}});
  // Native query defaults: a nil cursor, limit 0 and include_cold false.
  const Entries nq{{{"predicate", cat}, {"after_occurrence_id", "c0"}, {"limit", "00"}, {"include_cold", "c2"}}};
  check(md::t_served_modality_op, {
      {m({s("operation"), s("native_query"), s("predicate"), a({s("document_lexical"), s("cat")})}),
       op_map("native_query", nq)},
      {a({s("native_query"), a({s("document_lexical"), s("cat")}), s("o"), "0a", "c3"}),
       op_map("native_query", nq.with("after_occurrence_id", s("o")).with("limit", "0a").with("include_cold", "c3"))},
      {op_map("native_query", nq.with("modality", s("image"))),
       err("unknown field `modality`, expected one of `predicate`, `after_occurrence_id`, `limit`, `include_cold`")},
      {op_map("native_query", nq.with("predicate", "80")), err("missing field `predicate`")},
      {m({s("operation"), s("native_query")}), err("missing field `predicate`")},
  });
}

// ---- speech recognition

std::string asr(const std::string& payload) {
  // Wraps a TranscribeFile payload as the single-key map of the Asr operation enum, then puts it
  // under the params key `op`.
  return method_body("Asr", op_params(m({s("TranscribeFile"), payload})));
}

// Seven fields in canonical order. Only the first three are required and the rest hold their
// defaults. audio_wav is an array of integers, not bin.
const Entries kTranscribe{{{"model_path", s("m")}, {"model_sha256", s("")}, {"audio_wav", "9101"},
                           {"language", "c0"}, {"translate", "c2"}, {"word_timing", "c2"}, {"window_ms", "00"}}};

// The three required fields must write this body whether given as a map, a short sequence, the
// full sequence, under variant index 0, under a bin variant key, or in reversed order. Unlike the
// served operations, this record is open: unknown names and indexes beyond its seven fields are
// skipped without their values being read.
TEST(AsrMethod, WorkedBody) {
  const std::string body = hx(
      "82 a6 6d 65 74 68 6f 64 a3 41 73 72 a6 70 61 72 61 6d 73 81 a2 6f 70 81 ae 54 72 61 6e 73 63 72 69 62 65 46"
      " 69 6c 65 87 aa 6d 6f 64 65 6c 5f 70 61 74 68 a1 6d ac 6d 6f 64 65 6c 5f 73 68 61 32 35 36 a0 a9 61 75 64 69"
      " 6f 5f 77 61 76 91 01 a8 6c 61 6e 67 75 61 67 65 c0 a9 74 72 61 6e 73 6c 61 74 65 c2 ab 77 6f 72 64 5f 74 69"
      " 6d 69 6e 67 c2 a9 77 69 6e 64 6f 77 5f 6d 73 00");
  // The first three entries of kTranscribe, model_path, model_sha256 and audio_wav, which are the
  // required fields.
  const Entries req = Entries{{kTranscribe.items.begin(), kTranscribe.items.begin() + 3}};
  check(t_method, {
      {asr(req.map()), body},
      {asr(req.seq()), body},
      {asr(kTranscribe.seq()), body},
      {method_body("Asr", op_params(m({"00", req.map()}))), body},
      {method_body("Asr", op_params(m({b("TranscribeFile"), req.reversed().map()}))), body},
      // unknown keys and indexes beyond the fields are skipped, their values never judged
      {asr(req.with("extra", m({s("x"), "c0"})).map()), body},
      {asr(m({"09", s("not a field"), s("model_path"), s("m"), "01", s(""), "02", "9101", "07", "c0"})), body},
  });
}

// audio_wav must be a sequence of u8. Bin and strings are refused, and 256 or -1 fail; 200 stays
// in 8-bit form and a signed 0 becomes fixint 00. window_ms is a u32: ceffffffff passes, while
// 2^32, -1 and 1.0 fail. The 88 cases swap the seven-entry header for an eight-entry one so that
// one extra key and value can follow the canonical entries.
TEST(AsrMethod, Values) {
  check(t_method, {
      {asr(kTranscribe.with("model_sha256", s("abc")).map()), asr(kTranscribe.with("model_sha256", s("abc")).map())},
      {asr(kTranscribe.with("audio_wav", a({"52", "49", "46", "46"})).map()),
       asr(kTranscribe.with("audio_wav", "9452494646").map())},
      {asr(kTranscribe.with("audio_wav", a({"ccc8", "d000"})).map()), asr(kTranscribe.with("audio_wav", "92ccc800").map())},
      {asr(kTranscribe.with("audio_wav", "90").map()), asr(kTranscribe.with("audio_wav", "90").map())},
      {asr(kTranscribe.with("language", s("de")).with("translate", "c3").with("window_ms", "ceffffffff").map()),
       asr(kTranscribe.with("language", s("de")).with("translate", "c3").with("window_ms", "ceffffffff").map())},
      {asr(kTranscribe.with("audio_wav", "c40101").map()), err("invalid type: byte array, expected a sequence")},
      {asr(kTranscribe.with("audio_wav", s("RIFF")).map()), err("invalid type: string \"RIFF\", expected a sequence")},
      {asr(kTranscribe.with("audio_wav", a({"cd0100"})).map()), err("invalid value: integer `256`, expected u8")},
      {asr(kTranscribe.with("audio_wav", a({"ff"})).map()), err("invalid value: integer `-1`, expected u8")},
      {asr(kTranscribe.with("window_ms", "cf0000000100000000").map()),
       err("invalid value: integer `4294967296`, expected u32")},
      {asr(kTranscribe.with("window_ms", "ff").map()), err("invalid value: integer `-1`, expected u32")},
      {asr(kTranscribe.with("word_timing", "00").map()), err("invalid type: integer `0`, expected a boolean")},
      {asr(kTranscribe.with("model_path", "c0").map()), err("invalid type: unit value, expected a string")},
      {asr(kTranscribe.with("window_ms", "cb3ff0000000000000").map()),
       err("invalid type: floating point `1.0`, expected u32")},
      // the record skips names and indexes it does not know, but not keys of other kinds
      {asr("88" + kTranscribe.map().substr(2) + "cd0003" + "c0"), err("invalid type: integer `3`, expected field identifier")},
      {asr("88" + kTranscribe.map().substr(2) + "c3" + "c0"), err("invalid type: boolean `true`, expected field identifier")},
      {asr("88" + kTranscribe.map().substr(2) + s("translate") + "c3"), err("duplicate field `translate`")},
      {asr(kTranscribe.without("model_path").without("audio_wav").map()), err("missing field `model_path`")},
      {asr(kTranscribe.without("audio_wav").map()), err("missing field `audio_wav`")},
  });
}

// The Asr op is externally tagged. A bare name means a unit variant and is refused, a bin value is
// not a name, an empty map lacks its single key, and TranscribeFile is the only variant, so index
// 1 is out of range. A sequence payload may stop after the three required fields but not before
// them, and eight elements fail. Params stays closed and map-only, as for ServedModality.
TEST(AsrMethod, Refusals) {
  // Only the required fields, used where the payload is valid and the outer wrapping is what
  // fails.
  const std::string req = Entries{{kTranscribe.items.begin(), kTranscribe.items.begin() + 3}}.map();
  check(t_method, {
      {asr(a({s("m"), s("")})), err("invalid length 2, expected struct variant AsrOp::TranscribeFile with 7 elements")},
      {asr("90"), err("invalid length 0, expected struct variant AsrOp::TranscribeFile with 7 elements")},
      {asr(kTranscribe.seq_plus("00", 1)), err("invalid length 8, expected 7 elements in sequence")},
      {asr("c0"), err("invalid type: unit value, expected struct variant")},
      {method_body("Asr", op_params(s("TranscribeFile"))), err("invalid type: unit variant, expected struct variant")},
      {method_body("Asr", op_params(m({"01", req}))), err("invalid value: integer `1`, expected variant index 0 <= i < 1")},
      {method_body("Asr", op_params(m({s("Transcribe"), req}))),
       err("unknown variant `Transcribe`, expected `TranscribeFile`")},
      {method_body("Asr", op_params(b("TranscribeFile"))), err("invalid type: byte array, expected string or map")},
      {method_body("Asr", op_params("80")), err("invalid value: map, expected map with a single key")},
      {method_body("Asr", m({s("op"), m({s("TranscribeFile"), req}), s("model_path"), s("m")})),
       err("unknown field `model_path`, expected `op`")},
      {method_body("Asr", a({m({s("TranscribeFile"), req})})), err("invalid type: sequence, expected struct variant Method::Asr")},
      {method_body("Asr", "80"), err("missing field `op`")},
  });
}

// ---- the kinds of the query algebra's tensor operations

std::string reduce(const std::string& kind) {
  // Builds a Reduce op over axis 0, so each case varies only the kind encoding.
  return m({s("Reduce"), m({s("axis"), "00", s("kind"), kind})});
}
// Builds a Slice op from an already encoded list of ranges.
std::string slice(const std::string& ranges) { return m({s("Slice"), m({s("ranges"), ranges})}); }

// Reduction kinds are the case-sensitive names Sum, Mean, Max and Min. An Elementwise op given as
// a sequence of operator and scalar is written as a map, with the integer 1 widened to the f64
// 1.0. Operator index 3 reads as Div and 4 is out of range. The unit operator takes nil or an
// empty map but not 1.
TEST(TensorOpKinds, ReductionAndBinaryKinds) {
  check(q::t_tensor_op_kind, {
      {reduce(s("Mean")), reduce(s("Mean"))},
      {reduce(s("mean")), err("unknown variant `mean`, expected one of `Sum`, `Mean`, `Max`, `Min`")},
      // the bare bytes of a name are refused, the same bytes as a map key accepted
      {reduce(b("Sum")), err("invalid type: byte array, expected string or map")},
      {reduce(m({b("Sum"), "c0"})), reduce(s("Sum"))},
      {m({s("Elementwise"), a({m({s("Div"), "c0"}), "01"})}),
       m({s("Elementwise"), m({s("op"), s("Div"), s("scalar"), "cb3ff0000000000000"})})},
      {m({s("Elementwise"), a({m({s("Div"), "80"}), "01"})}),
       m({s("Elementwise"), m({s("op"), s("Div"), s("scalar"), "cb3ff0000000000000"})})},
      {m({s("Elementwise"), a({m({"03", "c0"}), "01"})}),
       m({s("Elementwise"), m({s("op"), s("Div"), s("scalar"), "cb3ff0000000000000"})})},
      {m({s("Elementwise"), a({m({"04", "c0"}), "01"})}),
       err("invalid value: integer `4`, expected variant index 0 <= i < 4")},
      {m({s("Elementwise"), a({m({s("Div"), "01"}), "01"})}), err("invalid type: integer `1`, expected unit")},
      {reduce(m({s("Sum"), "c0", s("Max"), "c0"})), err("invalid value: map, expected map with a single key")},
  });
}

// Each range is a pair of usize bounds given as a two-element sequence, and an empty list
// round-trips. Wrong lengths, non-sequences, negatives and floats are refused. The expected form
// is spelled with hx so the nested array headers stay visible.
TEST(TensorOpKinds, Ranges) {
  check(q::t_tensor_op_kind, {
      {slice("90"), slice("90")},
      {slice(a({a({"00", "0a"}), a({"02", "03"})})), slice(hx("92 92 00 0a 92 02 03"))},
      {slice(a({a({"01"})})), err("invalid length 1, expected a tuple of size 2")},
      {slice(a({"90"})), err("invalid length 0, expected a tuple of size 2")},
      {slice(a({"01"})), err("invalid type: integer `1`, expected a tuple of size 2")},
      {slice(m({"00", "01"})), err("invalid type: map, expected a sequence")},
      {slice(a({a({"01", "02", "03"})})), err("invalid length 3, expected 2 elements in sequence")},
      {slice(a({a({"ff", "02"})})), err("invalid value: integer `-1`, expected usize")},
      {slice(a({a({"00", "01"}), a({"cb3ff0000000000000", "02"})})),
       err("invalid type: floating point `1.0`, expected usize")},
  });
}

}  // namespace
