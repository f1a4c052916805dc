// File parsing, repository indexing and provenance ranking requests, and the
// retrieval records other domains carry: natural-language bindings, retrieval
// outcomes, shortlist provenance and retrieval path templates.
#include <gtest/gtest.h>

#include <string>

#include "case_helpers.hpp"
#include "protocol/component/component.hpp"
#include "protocol/method.hpp"
#include "protocol/query_lang/query_lang.hpp"
#include "protocol/retrieval/retrieval.hpp"

namespace {

using ov::test::a;
using ov::test::b;
using ov::test::Case;
using ov::test::check;
using ov::test::err;
using ov::test::m;
using ov::test::method_body;
using ov::test::repeat;
using ov::test::s;
namespace rt = ov::protocol::retrieval;

// An array header of 16 bits (0xdc) and `n` copies of `elem`.
std::string array16(std::size_t n, const std::string& elem) {
  // Builds the msgpack array 16 header: the 0xdc marker, then the count as four hex digits, most
  // significant first. Each pass shifts the next nibble down and masks it. For n = 4096 the shifts
  // 12, 8, 4 and 0 yield 1, 0, 0 and 0, so the header is dc1000. A count of 65536 or more loses
  // its high bits in the header while repeat still emits n elements, so every caller keeps n below
  // that.
  const char* d = "0123456789abcdef";
  std::string h = "dc";
  for (int shift = 12; shift >= 0; shift -= 4) h += d[(n >> shift) & 15];
  // The elements follow the header as plain concatenated copies, so elem must already be one
  // complete encoded value. Passing "c0" gives n nils, which lets the cap tests send elements that
  // would fail on their own.
  return h + repeat(elem, n);
}
// Works like array16, but with the 0xdd array 32 marker and eight hex digits (shifts 28 down to
// 0), for counts past 16 bits. For example, 262145 is 0x40001, giving the header dd00040001.
std::string array32(std::size_t n, const std::string& elem) {
  const char* d = "0123456789abcdef";
  std::string h = "dd";
  for (int shift = 28; shift >= 0; shift -= 4) h += d[(n >> shift) & 15];
  return h + repeat(elem, n);
}
// Prefixes the msgpack float 64 marker 0xcb to the given hex digits, which are the big-endian IEEE
// 754 bits. Nothing checks their length, so the caller must pass exactly sixteen.
std::string f64(const char* hex16) { return std::string("cb") + hex16; }
// The IEEE 754 doubles 0.5 and 1.0. The bodies below expect an integer 1 on input to come back as
// kOne, and 0.5 is the weight that both the defaults and ranked() use.
const std::string kHalf = f64("3fe0000000000000");
const std::string kOne = f64("3ff0000000000000");

// ---- ParseFile, ParseFiles ----

TEST(RetrievalParsing, ParseFileBodies) {
  // Wraps a params encoding in a ParseFile method body. In each pair the first body goes in and
  // the second is what must come out.
  const auto pf = [](const std::string& params) { return method_body("ParseFile", params); };
  // The expected body always lists file_path before source. So the case that supplies source
  // first, with file_path as a bin key, proves the output is rewritten in field order with the
  // path as a string.
  const auto canon = [&](const std::string& path, const std::string& source) {
    return pf(m({s("file_path"), path, s("source"), source}));
  };
  // The table pins these rules down. source takes a bin, a str or an array of u8 integers and is
  // always written as bin, so 256 or -1 in that array is refused. Keys may be names or indexes in
  // the fixint, uint8 and uint64 forms, but a uint16 index is no field identifier. Unknown names,
  // index 2, a duplicate reached by name and then by index, a missing field, the sequence form and
  // a bin that is no valid string are all refused.
  check(ov::protocol::t_method, {
      // A str source and the same bytes as integers both come back as bin.
      {pf(m({s("file_path"), s("a.py"), s("source"), s("abc")})), canon(s("a.py"), "c403616263")},
      {pf(m({s("source"), a({"61", "62", "cc63"}), s("file_path"), b("a.py")})), canon(s("a.py"), "c403616263")},
      // Empty path and empty source.
      {pf(m({s("file_path"), "a0", s("source"), "c400"})), canon("a0", "c400")},
      // Keyed by index, in the 8-bit and 64-bit forms.
      {pf(m({"00", s("p"), "cf0000000000000001", "c400"})), canon(s("p"), "c400")},
      {pf(m({"cc00", s("p"), "01", "90"})), canon(s("p"), "c400")},
      // A long path takes str 8, a 256-byte source bin 16.
      {pf(m({s("file_path"), s(std::string(40, 'x')), s("source"), "c5" "0100" + repeat("00", 256)})),
       canon("d928" + repeat("78", 40), "c50100" + repeat("00", 256))},
      {pf(m({s("file_path"), s("p"), s("source"), a({"cd0100"})})),
       err("invalid value: integer `256`, expected u8")},
      {pf(m({s("file_path"), s("p"), s("source"), a({"ff"})})), err("invalid value: integer `-1`, expected u8")},
      {pf(m({s("file_path"), s("p"), s("source"), "c0"})), err("invalid type: unit value, expected byte array")},
      {pf(m({"02", s("p")})), err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {pf(m({"cd0000", s("p")})), err("invalid type: integer `0`, expected field identifier")},
      {pf(m({s("file_path"), s("p"), s("source"), "c400", s("path"), s("p")})),
       err("unknown field `path`, expected `file_path` or `source`")},
      {pf(a({s("p"), "c400"})), err("invalid type: sequence, expected struct variant Method::ParseFile")},
      {pf("80"), err("missing field `file_path`")},
      {pf(m({s("file_path"), s("p")})), err("missing field `source`")},
      {pf(m({s("file_path"), "07", s("source"), "c400"})), err("invalid type: integer `7`, expected a string")},
      {pf(m({s("file_path"), "c401ff", s("source"), "c400"})), err("invalid value: byte array, expected a string")},
      {pf(m({s("file_path"), s("p"), "00", s("q")})), err("duplicate field `file_path`")},
  });
}

TEST(RetrievalParsing, ParseFilesBodies) {
  // The same wrapper for ParseFiles, whose only field is files_msgpack.
  const auto pf = [](const std::string& params) { return method_body("ParseFiles", params); };
  // files_msgpack is kept byte for byte: a bin holding 0xc1, a byte msgpack never assigns, comes
  // back unchanged. A str payload (index 0 with "x") is written as the bin c40178. Integers, other
  // field names, index 1 and the sequence form are refused.
  check(ov::protocol::t_method, {
      // The payload is carried as given, never decoded.
      {pf(m({s("files_msgpack"), "c40190"})),
       "82a66d6574686f64aa506172736546696c6573a6706172616d7381ad66696c65735f6d73677061636bc40190"},
      {pf(m({s("files_msgpack"), "c401c1"})), pf(m({s("files_msgpack"), "c401c1"}))},
      {pf(m({"00", s("x")})), pf(m({s("files_msgpack"), "c40178"}))},
      {pf(m({"01", "c400"})), err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {pf(m({s("files"), "c400"})), err("unknown field `files`, expected `files_msgpack`")},
      {pf(m({s("files_msgpack"), "07"})), err("invalid type: integer `7`, expected byte array")},
      {pf("80"), err("missing field `files_msgpack`")},
      {pf(a({"c400"})), err("invalid type: sequence, expected struct variant Method::ParseFiles")},
  });
}

// ---- IndexRepository ----

std::string ref(const std::string& name, const std::string& rev, const std::string& status) {
  // Canonical IndexRef: ref_name, revision_id, then status. The caller passes status already
  // encoded, so the same helper serves both the string form and the tests of other status forms.
  return m({s("ref_name"), s(name), s("revision_id"), s(rev), s("status"), status});
}
std::string version(const std::string& r, const std::string& path, const std::string& digest) {
  // Canonical IndexFileVersion in the order ref_name, path, blob_digest. blob_digest is a free
  // string: the cases pass "not hex!" and it is kept.
  return m({s("ref_name"), s(r), s("path"), s(path), s("blob_digest"), s(digest)});
}
std::string tombstone(const std::string& r, const std::string& path, const std::string& prior,
                      const std::string& successor) {
  // Canonical IndexTombstone. successor_path is passed encoded so callers can write nil there,
  // which is how both a three-element sequence and a map lacking the key come back.
  return m({s("ref_name"), s(r), s("path"), s(path), s("prior_blob_digest"), s(prior), s("successor_path"), successor});
}
std::string scope(const std::string& repo, const std::string& refs, const std::string& versions,
                  const std::string& tombstones) {
  // Canonical IndexRepositoryScope with all four keys present. Expected outputs always carry
  // file_versions and tombstones, written as empty arrays when the input left them out.
  return m({s("repository_id"), s(repo), s("refs"), refs, s("file_versions"), versions, s("tombstones"), tombstones});
}
// Wraps params in an IndexRepository body. Its params are files_msgpack and the optional scope.
std::string ir(const std::string& params) { return method_body("IndexRepository", params); }
// Fixes files_msgpack to an empty bin, so each case built with it differs only in scope.
std::string ir_scope(const std::string& sc) { return ir(m({s("files_msgpack"), "c400", s("scope"), sc})); }

TEST(RetrievalRepository, ParamsAndScopeBodies) {
  const std::string live = ref("main", "1", s("live"));
  // The expected form of the minimal scope: repository r, the single live ref, and the empty
  // file_versions and tombstones that the input may omit.
  const std::string one_ref = scope("r", a({live}), "90", "90");
  // The method params are strict, but the scope and its refs are lenient. Inside them, unknown
  // names such as extra and past-the-end indexes such as 7 are skipped, while the same keys at the
  // params level are refused in the next test. A scope in sequence form needs only repository_id
  // and refs, and the trailing lists default to empty. A tombstone without successor_path comes
  // back with nil there.
  check(ov::protocol::t_method, {
      // No scope: absent and nil alike, always written as nil.
      {ir(m({s("files_msgpack"), "c400"})),
       "82a66d6574686f64af496e6465785265706f7369746f7279a6706172616d7382ad66696c65735f6d73677061636bc400a573636f7065c0"},
      {ir(m({s("scope"), "c0", s("files_msgpack"), "c400"})), ir_scope("c0")},
      // The documented scope: repository r, one live ref main at revision 1.
      {ir_scope(m({s("repository_id"), s("r"), s("refs"), a({live})})),
       ir(m({s("files_msgpack"), "c400", s("scope"),
             "84ad7265706f7369746f72795f6964a172a4726566739183a87265665f6e616d65a46d61696eab7265766973696f6e5f6964a131"
             "a6737461747573a46c697665ad66696c655f76657273696f6e7390aa746f6d6273746f6e657390"}))},
      // The sequence form of the scope; bin keys; index keys.
      {ir_scope(a({s("r"), a({live})})), ir_scope(one_ref)},
      {ir_scope(m({b("refs"), a({live}), b("repository_id"), s("r")})), ir_scope(one_ref)},
      {ir_scope(m({"01", a({live}), "cc00", s("r")})), ir_scope(one_ref)},
      // Unknown keys and indexes past the end are skipped at every nested level.
      {ir_scope(m({s("repository_id"), s("r"), s("refs"), a({live}), s("extra"), "c3", "07", "c0"})), ir_scope(one_ref)},
      {ir_scope(m({s("repository_id"), s("r"),
                   s("refs"), a({m({s("ref_name"), s("main"), "07", "c3", s("revision_id"), s("1"), s("status"), s("live")})})})),
       ir_scope(one_ref)},
      // Versions, tombstones (with and without a successor), any digest text, duplicates kept.
      {ir_scope(m({s("repository_id"), s("r"), s("refs"), a({ref("gone", "2", m({s("deleted"), "c0"}))}),
                   s("file_versions"), a({a({s("main"), s("a.py"), s("not hex!")}), a({s("main"), s("a.py"), s("not hex!")})}),
                   s("tombstones"), a({a({s("main"), s("b.py"), s("d1")}), a({s("main"), s("c.py"), s("d2"), s("d.py")})})})),
       ir_scope(scope("r", a({ref("gone", "2", s("deleted"))}),
                      a({version("main", "a.py", "not hex!"), version("main", "a.py", "not hex!")}),
                      a({tombstone("main", "b.py", "d1", "c0"), tombstone("main", "c.py", "d2", s("d.py"))})))},
      {ir_scope(scope("r", a({}), a({}), a({m({s("ref_name"), s("m"), s("path"), s("p"), s("prior_blob_digest"), s("d")})}))),
       ir_scope(scope("r", "90", "90", a({tombstone("m", "p", "d", "c0")})))},
  });
}

TEST(RetrievalRepository, Refusals) {
  const std::string live = ref("main", "1", s("live"));
  // Only scope may be nil or absent. When present, refs, file_versions and tombstones must be
  // arrays; the type error names their caps of 4096 refs and of 262144 versions or tombstones.
  // Sequence forms are bounded on both sides: a scope takes 2 to 4 elements, a ref 3, a file
  // version 3 and a tombstone 3 or 4. The error for too few names the full count, and the one for
  // too many names the maximum. The case with two valid refs shows that a bad entry in a later
  // list still surfaces.
  check(ov::protocol::t_method, {
      {ir(m({s("files_msgpack"), "c400", s("extra"), "c0"})),
       err("unknown field `extra`, expected `files_msgpack` or `scope`")},
      {ir(m({s("files_msgpack"), "c400", "07", "c0"})), err("invalid value: integer `7`, expected field index 0 <= i < 2")},
      {ir(m({s("scope"), "c0", s("scope"), "c0"})), err("duplicate field `scope`")},
      {ir(m({s("scope"), "c0"})), err("missing field `files_msgpack`")},
      {ir(a({"c400"})), err("invalid type: sequence, expected struct variant Method::IndexRepository")},
      {ir_scope(m({s("repository_id"), s("r")})), err("missing field `refs`")},
      {ir_scope(m({s("file_versions"), "90"})), err("missing field `repository_id`")},
      {ir_scope(s("r")), err("invalid type: string \"r\", expected struct IndexRepositoryScope")},
      {ir_scope(a({s("r")})), err("invalid length 1, expected struct IndexRepositoryScope with 4 elements")},
      {ir_scope(a({s("r"), "90", "90", "90", "90"})), err("invalid length 5, expected 4 elements in sequence")},
      {ir_scope(m({s("repository_id"), s("r"), s("refs"), "80"})),
       err("invalid type: map, expected an array containing at most 4096 items")},
      {ir_scope(m({s("repository_id"), s("r"), s("refs"), "c0"})),
       err("invalid type: unit value, expected an array containing at most 4096 items")},
      {ir_scope(m({s("repository_id"), s("r"), s("refs"), "90", s("tombstones"), "c0"})),
       err("invalid type: unit value, expected an array containing at most 262144 items")},
      {ir_scope(m({s("repository_id"), s("r"), s("refs"), "90", s("refs"), "90"})), err("duplicate field `refs`")},
      {ir_scope(m({s("repository_id"), s("r"), s("refs"), a({a({s("main"), s("1")})})})),
       err("invalid length 2, expected struct IndexRef with 3 elements")},
      {ir_scope(m({s("repository_id"), s("r"), s("refs"), a({a({s("main"), s("1"), s("live"), "c0"})})})),
       err("invalid length 4, expected 3 elements in sequence")},
      {ir_scope(m({s("repository_id"), s("r"), s("refs"), "90", s("tombstones"), a({a({s("m"), s("p")})})})),
       err("invalid length 2, expected struct IndexTombstone with 4 elements")},
      {ir_scope(m({s("repository_id"), s("r"), s("refs"), "90", s("file_versions"), a({a({s("m"), s("p")})})})),
       err("invalid length 2, expected struct IndexFileVersion with 3 elements")},
      {ir_scope(m({s("repository_id"), s("r"), s("refs"), "90", s("file_versions"), a({"07"})})),
       err("invalid type: integer `7`, expected struct IndexFileVersion")},
      {ir_scope(m({s("repository_id"), s("r"), s("refs"), a({live, live}), s("file_versions"),
                   a({m({s("path"), s("p"), s("blob_digest"), s("d")})})})),
       err("missing field `ref_name`")},
      {ir_scope(m({s("repository_id"), "c401ff", s("refs"), "90"})), err("invalid value: byte array, expected a string")},
      {ir_scope(m({s("repository_id"), s("r"), s("refs"), "90", s("tombstones"),
                   a({a({s("m"), s("p"), s("d"), "07"})})})),
       err("invalid type: integer `7`, expected a string")},
  });
}

TEST(RetrievalRepository, RefStatusForms) {
  // Builds a scope whose single ref carries the given status encoding, to be compared with the
  // canonical live or deleted body.
  const auto with_status = [](const std::string& status) {
    return ir_scope(m({s("repository_id"), s("r"), s("refs"), a({ref("main", "1", status)})}));
  };
  // The two outcomes that every accepted status form must reduce to. Versions and tombstones are
  // empty because with_status sends neither.
  const std::string live = ir_scope(scope("r", a({ref("main", "1", s("live"))}), "90", "90"));
  const std::string deleted = ir_scope(scope("r", a({ref("main", "1", s("deleted"))}), "90", "90"));
  // Status is a unit enum with live at index 0 and deleted at 1. It may be a name string, or a map
  // with exactly one key and a nil or empty-map value. That key may be a name, a bin name, or a
  // fixint or uint64 index, and both forms come back as the plain string. Names are
  // case-sensitive. A value of 1, an empty or two-key map, a bare bin or integer, and a uint16 key
  // are refused.
  check(ov::protocol::t_method, {
      {with_status(s("live")), live},
      {with_status(m({s("live"), "c0"})), live},
      {with_status(m({s("live"), "80"})), live},
      {with_status(m({"00", "c0"})), live},
      {with_status(m({b("deleted"), "c0"})), deleted},
      {with_status(m({"cf0000000000000001", "c0"})), deleted},
      {with_status(m({s("live"), "01"})), err("invalid type: integer `1`, expected unit")},
      {with_status(s("Live")), err("unknown variant `Live`, expected `live` or `deleted`")},
      {with_status(m({"02", "c0"})), err("invalid value: integer `2`, expected variant index 0 <= i < 2")},
      {with_status("80"), err("invalid value: map, expected map with a single key")},
      {with_status(m({s("live"), "c0", s("deleted"), "c0"})), err("invalid value: map, expected map with a single key")},
      {with_status(b("live")), err("invalid type: byte array, expected string or map")},
      {with_status("00"), err("invalid type: integer `0`, expected string or map")},
      {with_status(m({"cd0000", "c0"})), err("invalid type: integer `0`, expected variant identifier")},
  });
}

TEST(RetrievalRepository, ListCapsAreCheckedBeforeTheElements) {
  // A ref in its three-element sequence form. The roundtrip below must turn each of 4096 copies
  // into the canonical map from ref(), which shows the cap itself is inclusive.
  const std::string live = a({s("m"), s("1"), s("live")});
  // Builds a scope with just repository_id and the given raw refs list, so the only thing under
  // test is the list.
  const auto refs = [](const std::string& list) {
    return ir_scope(m({s("repository_id"), s("r"), s("refs"), list}));
  };
  // Exactly the cap is accepted; one more is refused even when every element is malformed.
  EXPECT_EQ(ov::test::roundtrip(ov::protocol::t_method, refs(array16(4096, live))),
            ir_scope(scope("r", array16(4096, ref("m", "1", s("live"))), "90", "90")));
  // The over-cap lists hold only nils, each of which would fail as a ref, version or tombstone,
  // yet the error reports the count. So the length in the array header is checked before any
  // element is decoded. file_versions and tombstones need array32 because 262145 does not fit in
  // 16 bits.
  check(ov::protocol::t_method, {
      {refs(array16(4097, "c0")), err("collection exceeds 4096 items")},
      {ir_scope(m({s("repository_id"), s("r"), s("refs"), "90", s("file_versions"), array32(262145, "c0")})),
       err("collection exceeds 262144 items")},
      {ir_scope(m({s("repository_id"), s("r"), s("refs"), "90", s("tombstones"), array32(262145, "c0")})),
       err("collection exceeds 262144 items")},
  });
}

// ---- RankByProvenance ----

std::string rp(const std::string& params) { return method_body("RankByProvenance", params); }
// RankWeightsWire in canonical order, similarity then evidence_quality; both values are passed
// already encoded.
std::string weights(const std::string& sim, const std::string& quality) {
  return m({s("similarity"), sim, s("evidence_quality"), quality});
}
// Canonical RetrievalCandidateWire with fixed values: similarity 1.0, source_reliability 0.5 and
// freshness 0.0. The default empty calibration means no calibration key at all, so the map header
// is fixmap 4 (84). A given calibration makes it 85 and appends the key last. An absent
// calibration is therefore omitted from the output, not written as nil.
std::string candidate(const std::string& id, const std::string& calibration = {}) {
  std::string out = (calibration.empty() ? "84" : "85") + s("id") + s(id) + s("similarity") + kOne +
                    s("source_reliability") + kHalf + s("freshness") + f64("0000000000000000");
  if (!calibration.empty()) out += s("calibration") + calibration;
  return out;
}
// Wraps candidates and weights in a RankByProvenance body, candidates first. The default weights,
// 0.5 and 0.5, match what the first Bodies case shows is filled in when weights are left out.
std::string ranked(const std::string& candidates, const std::string& w = weights(kHalf, kHalf)) {
  return rp(m({s("candidates"), candidates, s("weights"), w}));
}

TEST(RetrievalProvenanceRank, Bodies) {
  // A candidate in sequence form with its four required elements and no calibration. The integers
  // 1 and 0 must come back as the doubles that candidate() writes.
  const std::string in_seq = a({s("c1"), "01", kHalf, "00"});
  // The canonical calibration: interval as a pair of doubles, then level, then evidence_count 3.
  // The inputs below give the interval's upper end as the integer 1, which must come back as kOne.
  const std::string cal = m({s("interval"), a({kHalf, kOne}), s("level"), f64("3fee666666666666"), s("evidence_count"), "03"});
  // Weights are defaulted only when the key is absent, and a weights pair of integers becomes
  // doubles. A calibration may come as a three-element sequence or by index keys, where 5 lies
  // past the end and is skipped. A float 32 input (marker ca) is written widened to float 64,
  // while float 64 bits are kept exactly.
  check(ov::protocol::t_method, {
      // Weights left out: 0.5 and 0.5, written.
      {rp(m({s("candidates"), "90"})), "82a66d6574686f64b052616e6b427950726f76656e616e6365a6706172616d7382aa63616e6469646174657390"
                                       "a7776569676874738" "2aa73696d696c6172697479cb3fe0000000000000b065766964656e63655f7175616c697479cb3fe0000000000000"},
      // Weights as a pair; integers become float 64; unknown and past-the-end keys skipped.
      {rp(m({s("weights"), a({"01", "00"}), s("candidates"), a({in_seq})})),
       ranked(a({candidate("c1")}), weights(kOne, f64("0000000000000000")))},
      {rp(m({s("candidates"), a({in_seq}), s("weights"), m({"01", "01", s("extra"), "c3", "00", "01", "09", "c0"})})),
       ranked(a({candidate("c1")}), weights(kOne, kOne))},
      {ranked(a({a({s("c1"), "01", kHalf, "00", "c0"})})), ranked(a({candidate("c1")}))},
      {ranked(a({m({s("id"), s("c1"), "07", "c3", s("similarity"), "01", s("source_reliability"), kHalf,
                    s("freshness"), "00", s("note"), s("x")})})),
       ranked(a({candidate("c1")}))},
      // A calibration, in the sequence form and by index keys.
      {ranked(a({a({s("c1"), "01", kHalf, "00", a({a({kHalf, "01"}), f64("3fee666666666666"), "03"})})})),
       ranked(a({candidate("c1", cal)}))},
      {ranked(a({a({s("c1"), "01", kHalf, "00", m({"02", "03", "01", f64("3fee666666666666"), "00", a({kHalf, kOne}), "05", "c0"})})})),
       ranked(a({candidate("c1", cal)}))},
      // NaN, infinities and negatives pass unchanged.
      {ranked(a({a({s("c"), f64("7ff8000000000001"), f64("fff0000000000000"), f64("bff0000000000000")})}),
              weights(f64("7ff0000000000000"), "ca7fc00000")),
       ranked(a({"84" + s("id") + s("c") + s("similarity") + f64("7ff8000000000001") + s("source_reliability") +
                 f64("fff0000000000000") + s("freshness") + f64("bff0000000000000")}),
              weights(f64("7ff0000000000000"), f64("7ff8000000000000")))},
  });
}

TEST(RetrievalProvenanceRank, Refusals) {
  // A valid four-element candidate. It is used last to show that a nil element after it is
  // refused, not skipped.
  const std::string c1 = a({s("c1"), "01", kHalf, "00"});
  // Appends the given calibration as the fifth element of a candidate sequence, so each case tests
  // only the calibration.
  const auto with_cal = [&](const std::string& cal) { return ranked(a({a({s("c1"), "01", kHalf, "00", cal})})); };
  // A nil weights is refused, unlike an absent one, and a weights map must carry both keys. A
  // candidate sequence takes four or five elements, and a nil candidates list is no sequence. In a
  // calibration the interval must be a two-element array and evidence_count an unsigned integer,
  // so neither -1 nor the whole float 2.0 is accepted. The calibration's sequence form needs all
  // three parts.
  check(ov::protocol::t_method, {
      {rp(a({"90"})), err("invalid type: sequence, expected struct variant Method::RankByProvenance")},
      {rp(m({s("candidates"), "90", s("similarity"), kHalf})),
       err("unknown field `similarity`, expected `candidates` or `weights`")},
      {rp(m({s("candidates"), "90", "02", "c0"})), err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {rp(m({s("weights"), "c0", s("candidates"), "90"})), err("invalid type: unit value, expected struct RankWeightsWire")},
      {rp(m({s("candidates"), "c0"})), err("invalid type: unit value, expected a sequence")},
      {rp(m({s("weights"), a({"01", "01"})})), err("missing field `candidates`")},
      {rp(m({s("candidates"), "90", s("candidates"), "c3"})), err("duplicate field `candidates`")},
      {ranked("90", a({"01"})), err("invalid length 1, expected struct RankWeightsWire with 2 elements")},
      {ranked("90", a({"01", "01", "01"})), err("invalid length 3, expected 2 elements in sequence")},
      {ranked("90", m({s("similarity"), "01"})), err("missing field `evidence_quality`")},
      // Skipping covers names and 8/64-bit indexes; a 16-bit index is no field identifier.
      {ranked("90", m({"cd0000", "01"})), err("invalid type: integer `0`, expected field identifier")},
      {ranked(a({m({"cd0009", "01"})})), err("invalid type: integer `9`, expected field identifier")},
      {ranked("90", m({s("similarity"), s("x"), s("evidence_quality"), "01"})),
       err("invalid type: string \"x\", expected f64")},
      {ranked(a({"07"})), err("invalid type: integer `7`, expected struct RetrievalCandidateWire")},
      {ranked(a({a({s("c1"), "01", kHalf})})), err("invalid length 3, expected struct RetrievalCandidateWire with 5 elements")},
      {ranked(a({a({s("c1"), "01", kHalf, "00", "c0", "c0"})})), err("invalid length 6, expected 5 elements in sequence")},
      {ranked(a({m({s("id"), s("c1"), s("similarity"), "01", s("source_reliability"), "01"})})),
       err("missing field `freshness`")},
      {ranked(a({m({s("calibration"), "c0", s("calibration"), "c0"})})), err("duplicate field `calibration`")},
      {ranked(a({a({"c401ff", "01", kHalf, "00"})})), err("invalid value: byte array, expected a string")},
      {with_cal(a({a({"01", "01", "01"}), "01", "01"})), err("invalid length 3, expected 2 elements in sequence")},
      {with_cal(a({a({"01"}), "01", "01"})), err("invalid length 1, expected a tuple of size 2")},
      {with_cal(a({"01", "01", "01"})), err("invalid type: integer `1`, expected a tuple of size 2")},
      {with_cal(a({a({"01", "01"}), "01", "ff"})), err("invalid value: integer `-1`, expected u64")},
      {with_cal(a({a({"01", "01"}), "01", f64("4000000000000000")})),
       err("invalid type: floating point `2.0`, expected u64")},
      {with_cal(a({a({"01", "01"}), "01"})), err("invalid length 2, expected struct CalibrationWire with 3 elements")},
      {with_cal(m({s("interval"), a({"01", "01"}), s("level"), "01"})), err("missing field `evidence_count`")},
      {with_cal(s("x")), err("invalid type: string \"x\", expected struct CalibrationWire")},
      {ranked(a({c1, "c0"})), err("invalid type: unit value, expected struct RetrievalCandidateWire")},
  });
}

// ---- NlBinding ----

const std::string kTemplate = m({s("component_id"), s("t1"), s("kind"), s("nl_template"), s("definition_digest"), s(std::string(64, 'a'))});

TEST(RetrievalNlBinding, Forms) {
  // The template field is a component dependency. Its canonical bytes come from a roundtrip
  // through that type's own codec, so these expectations do not hard-code that encoding.
  const std::string tmpl = ov::test::roundtrip(ov::protocol::component::t_component_dependency, kTemplate);
  // rfind at position 0 tests only whether the result begins with "error". The assert stops the
  // test there, before any case is compared against a body built from failed text.
  ASSERT_EQ(tmpl.rfind("error", 0), std::string::npos) << tmpl;
  // A named_query target, internally tagged by the target key, with query_id as its only field.
  const std::string named = m({s("target"), s("named_query"), s("query_id"), s("q1")});
  // An engine source, tagged by the by key and carrying no fields.
  const std::string engine = m({s("by"), s("engine")});
  // Canonical NlBinding, fields in the order template, target, params, unfilled, source. Inputs
  // may omit unfilled, which then comes back as an empty array.
  const auto binding = [&](const std::string& target, const std::string& params, const std::string& unfilled,
                           const std::string& source) {
    return m({s("template"), tmpl, s("target"), target, s("params"), params, s("unfilled"), unfilled, s("source"), source});
  };
  // An llm_proposal source with producer and prompt_digest; the digest here is an empty string,
  // which is accepted.
  const std::string llm = m({s("by"), s("llm_proposal"), s("producer"), s("p"), s("prompt_digest"), "a0"});
  // A typed parameter from the query language. Each expected param is its roundtrip through
  // t_typed_param, so NlBinding relies on that type's encoding.
  const std::string param = m({s("name"), s("n"), s("value"), m({s("type"), s("int"), s("value"), "05"})});
  // What every minimal input must turn into: named_query q1, no params, no unfilled names, and the
  // engine source.
  const std::string base = binding(named, "90", "90", engine);
  // Both tagged enums also accept a sequence form whose first element is the variant name. In map
  // form the tag key may follow the fields and may be an index (2 selects named_query, 0 selects
  // engine). Extra keys beside a field-less variant such as agent_assemble or engine are dropped.
  // Duplicate unfilled names are kept, and params and unfilled take up to 16 entries each.
  check(rt::t_nl_binding, {
      {m({s("template"), kTemplate, s("target"), named, s("params"), "90", s("source"), engine}), base},
      {a({kTemplate, named, "90", "90", engine}), base},
      {m({"00", kTemplate, "01", a({s("named_query"), s("q1")}), "02", "90", "04", a({s("engine")})}), base},
      // The tag may stand after the fields and be given by index.
      {m({s("template"), kTemplate, s("target"), m({s("query_id"), s("q1"), s("target"), "02"}), s("params"), "90",
          s("source"), m({s("x"), "c3", s("by"), "00"})}),
       base},
      {m({s("template"), kTemplate, s("target"), m({s("target"), s("agent_assemble"), s("anything"), "07"}),
          s("params"), a({param}), s("unfilled"), a({s("u"), s("u")}), s("source"), llm}),
       binding(m({s("target"), s("agent_assemble")}), a({ov::test::roundtrip(ov::protocol::query_lang::t_typed_param, param)}),
               a({s("u"), s("u")}), llm)},
      {m({s("template"), kTemplate, s("target"), named, s("params"), array16(16, param), s("unfilled"),
          array16(16, s("u")), s("source"), engine}),
       binding(named, array16(16, ov::test::roundtrip(ov::protocol::query_lang::t_typed_param, param)), array16(16, s("u")), engine)},
  });
}

TEST(RetrievalNlBinding, Refusals) {
  const std::string named = m({s("target"), s("named_query"), s("query_id"), s("q1")});
  const std::string engine = m({s("by"), s("engine")});
  // Each refusal case starts from a complete binding and sets the single key named, so the error
  // can only come from that key.
  const auto with = [&](const std::string& key, const std::string& value) {
    ov::test::Entries e{{{"template", kTemplate}, {"target", named}, {"params", "90"}, {"source", engine}}};
    return e.with(key, value).map();
  };
  // Variants with fields are strict where field-less ones are lenient: an unknown key beside
  // llm_proposal or decide, or an index 1 beside named_query, is refused. In sequence form the
  // fields are counted after the name, so named_query needs exactly one, llm_proposal two and
  // engine none. The tag is required in map form, and a bare string is no internally tagged enum.
  // decide's question must carry question_id. Lists over 16 are refused by count.
  check(rt::t_nl_binding, {
      {"07", err("invalid type: integer `7`, expected struct NlBinding")},
      {a({kTemplate, named}), err("invalid length 2, expected struct NlBinding with 5 elements")},
      {a({kTemplate, named, "90"}), err("invalid length 4, expected struct NlBinding with 5 elements")},
      {a({kTemplate, named, "90", "90"}), err("invalid length 4, expected struct NlBinding with 5 elements")},
      {a({kTemplate, named, "90", "90", engine, "c0"}), err("invalid length 6, expected 5 elements in sequence")},
      {with("extra", "c0"), err("unknown field `extra`, expected one of `template`, `target`, `params`, `unfilled`, `source`")},
      {m({"05", "c0"}), err("invalid value: integer `5`, expected field index 0 <= i < 5")},
      {m({s("target"), named}), err("missing field `template`")},
      {m({s("template"), kTemplate, s("target"), named, s("source"), engine}), err("missing field `params`")},
      {with("unfilled", "c0"), err("invalid type: unit value, expected an array containing at most 16 items")},
      {with("unfilled", array16(17, "c0")), err("collection exceeds 16 items")},
      {with("params", array16(17, "c0")), err("collection exceeds 16 items")},
      {with("params", "80"), err("invalid type: map, expected an array containing at most 16 items")},
      {with("source", a({s("engine"), "c0"})), err("invalid length 1, expected 0 elements in sequence")},
      {with("source", m({s("by"), s("llm_proposal"), s("producer"), s("p"), s("prompt_digest"), s("d"), s("x"), "c0"})),
       err("unknown field `x`, expected `producer` or `prompt_digest`")},
      {with("source", a({s("llm_proposal"), s("p")})),
       err("invalid length 1, expected struct variant NlChoiceSource::LlmProposal with 2 elements")},
      {with("source", a({s("llm_proposal"), s("p"), s("d"), s("e")})), err("invalid length 3, expected 2 elements in sequence")},
      {with("source", m({s("by"), s("engine"), s("by"), s("engine")})), err("duplicate field `by`")},
      {with("source", m({s("by"), s("human")})), err("unknown variant `human`, expected `engine` or `llm_proposal`")},
      {with("source", "90"), err("missing field `by`")},
      {with("source", s("engine")), err("invalid type: string \"engine\", expected internally tagged enum NlChoiceSource")},
      {with("target", m({s("query_id"), s("q")})), err("missing field `target`")},
      {with("target", m({s("target"), "03"})), err("invalid value: integer `3`, expected variant index 0 <= i < 3")},
      {with("target", m({s("target"), s("lookup")})),
       err("unknown variant `lookup`, expected one of `decide`, `agent_assemble`, `named_query`")},
      {with("target", m({s("target"), "c0"})), err("invalid type: unit value, expected variant identifier")},
      {with("target", m({s("target"), s("named_query")})), err("missing field `query_id`")},
      {with("target", a({s("named_query")})), err("invalid length 0, expected struct variant NlTarget::NamedQuery with 1 element")},
      {with("target", a({s("named_query"), s("a"), s("b")})), err("invalid length 2, expected 1 element in sequence")},
      {with("target", m({s("target"), s("named_query"), "01", s("q")})),
       err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {with("target", m({s("target"), s("named_query"), s("query_id"), "07"})), err("invalid type: integer `7`, expected a string")},
      {with("target", m({s("target"), s("decide")})), err("missing field `question`")},
      {with("target", m({s("target"), s("decide"), s("query"), "80"})), err("unknown field `query`, expected `question`")},
      {with("target", a({s("decide")})), err("invalid length 0, expected struct variant NlTarget::Decide with 1 element")},
      {with("target", m({s("target"), s("decide"), s("question"), "80"})), err("missing field `question_id`")},
  });
}

// ---- Retrieval path templates ----

std::string tmpl_map(const std::string& edges, const std::string& rank, const std::string& slots, const std::string& skill) {
  // Canonical RetrievalPathTemplate: the four identifying strings fixed to t, c, v1 and a, then
  // edges, rank, slots and skill_ref as given encodings.
  return m({s("task_class"), s("t"), s("composed_digest"), s("c"), s("policy_version"), s("v1"), s("anchor_class"), s("a"),
            s("edges"), edges, s("rank"), rank, s("slots"), slots, s("skill_ref"), skill});
}
// Canonical PathEdge: relationship, then min_hops and max_hops. The hop counts are u8, so 256 is
// refused.
const std::string kEdge = m({s("relationship"), s("knows"), s("min_hops"), "01", s("max_hops"), "02"});

TEST(RetrievalPathTemplate, Forms) {
  // What a template with only the four strings and rank becomes: empty arrays for edges and slots,
  // and nil for skill_ref.
  const std::string minimal = tmpl_map("90", s("unranked"), "90", "c0");
  // The sequence form needs at least six elements (the four strings, edges and rank) and at most
  // eight. Rank is a unit enum of unranked, vector, text and fuse_rrf, where index 2 is text. Each
  // slot is one of query_text, query_vector, anchor_id and class_iri, and both enums take a name
  // or a single-key map. edges and slots are capped at 8, and duplicate slots are kept. Eight
  // slots sent with an array16 header come back with the fixarray header 98, the shortest form.
  check(rt::t_retrieval_path_template, {
      {m({s("task_class"), s("t"), s("composed_digest"), s("c"), s("policy_version"), s("v1"), s("anchor_class"), s("a"),
          s("rank"), s("unranked")}),
       minimal},
      {a({s("t"), s("c"), s("v1"), s("a"), "90", s("unranked")}), minimal},
      {a({s("t"), s("c"), s("v1"), s("a"), a({a({s("knows"), "01", "02"})}), m({"02", "c0"}),
          a({s("anchor_id"), s("anchor_id")}), s("skill")}),
       tmpl_map(a({kEdge}), s("text"), a({s("anchor_id"), s("anchor_id")}), s("skill"))},
      {tmpl_map("90", s("fuse_rrf"), array16(8, s("class_iri")), "c0"), tmpl_map("90", s("fuse_rrf"), "98" + repeat(s("class_iri"), 8), "c0")},
      {tmpl_map("90", m({s("text"), "80"}), "90", "c0"), tmpl_map("90", s("text"), "90", "c0")},
      {tmpl_map("90", m({b("vector"), "c0"}), a({m({"01", "c0"})}), "c0"), tmpl_map("90", s("vector"), a({s("query_vector")}), "c0")},
      {tmpl_map("90", s("FuseRrf"), "90", "c0"),
       err("unknown variant `FuseRrf`, expected one of `unranked`, `vector`, `text`, `fuse_rrf`")},
      {tmpl_map("90", m({s("text"), "01"}), "90", "c0"), err("invalid type: integer `1`, expected unit")},
      {tmpl_map("90", m({s("text"), "c0", s("vector"), "c0"}), "90", "c0"), err("invalid value: map, expected map with a single key")},
      {tmpl_map("90", m({"04", "c0"}), "90", "c0"), err("invalid value: integer `4`, expected variant index 0 <= i < 4")},
      {tmpl_map("90", "02", "90", "c0"), err("invalid type: integer `2`, expected string or map")},
      {tmpl_map("90", s("text"), "99" + repeat(s("anchor_id"), 9), "c0"), err("collection exceeds 8 items")},
      {tmpl_map("90", s("text"), "c0", "c0"), err("invalid type: unit value, expected an array containing at most 8 items")},
      {tmpl_map("99" + repeat("07", 9), s("text"), "90", "c0"), err("collection exceeds 8 items")},
      {tmpl_map(a({"07"}), s("text"), "90", "c0"), err("invalid type: integer `7`, expected struct PathEdge")},
      {tmpl_map(a({a({s("k"), "01", "cd0100"})}), s("text"), "90", "c0"), err("invalid value: integer `256`, expected u8")},
      {tmpl_map("90", s("text"), a({s("query")}), "c0"),
       err("unknown variant `query`, expected one of `query_text`, `query_vector`, `anchor_id`, `class_iri`")},
      {a({s("t"), s("c"), s("v1"), s("a")}), err("invalid length 5, expected struct RetrievalPathTemplate with 8 elements")},
      {a({s("t"), s("c"), s("v1"), s("a"), "90"}), err("invalid length 5, expected struct RetrievalPathTemplate with 8 elements")},
      {a({s("t"), s("c")}), err("invalid length 2, expected struct RetrievalPathTemplate with 8 elements")},
      {a({s("t"), s("c"), s("v1"), s("a"), "90", s("text"), "90", "c0", "c0"}), err("invalid length 9, expected 8 elements in sequence")},
      {m({s("task_class"), s("t"), s("composed_digest"), s("c"), s("policy_version"), s("v1"), s("anchor_class"), s("a")}),
       err("missing field `rank`")},
      {m({s("task_class"), s("t"), s("composed_digest"), s("c"), s("policy_version"), s("v1")}), err("missing field `anchor_class`")},
      {m({"08", "c0"}), err("invalid value: integer `8`, expected field index 0 <= i < 8")},
      {m({s("task"), "c0"}),
       err("unknown field `task`, expected one of `task_class`, `composed_digest`, `policy_version`, `anchor_class`, `edges`, "
           "`rank`, `slots`, `skill_ref`")},
      {m({s("skill_ref"), "c0", s("skill_ref"), s("x")}), err("duplicate field `skill_ref`")},
      {s("t"), err("invalid type: string \"t\", expected struct RetrievalPathTemplate")},
  });
}

TEST(RetrievalPathTemplate, AssociationAlgorithm) {
  // Association algorithms follow the same unit-enum rules, with index 0 fpgrowth, 1 apriori and 2
  // eclat. Every accepted form comes back as the name string, and names are case-sensitive.
  check(rt::t_association_algorithm, {
      {s("eclat"), s("eclat")},
      {m({"00", "c0"}), s("fpgrowth")},
      {m({s("apriori"), "80"}), s("apriori")},
      {s("ECLAT"), err("unknown variant `ECLAT`, expected one of `fpgrowth`, `apriori`, `eclat`")},
      {m({"03", "c0"}), err("invalid value: integer `3`, expected variant index 0 <= i < 3")},
      {b("eclat"), err("invalid type: byte array, expected string or map")},
  });
}

// ---- Retrieval outcomes and shortlist provenance ----

std::string outcome(const std::string& id, const std::string& returned, const std::string& cited, const std::string& query,
                    const std::string& path) {
  // Canonical RetrievalOutcome: record_id, returned, cited, query and path, with the last four
  // passed already encoded.
  return m({s("record_id"), s(id), s("returned"), returned, s("cited"), cited, s("query"), query, s("path"), path});
}

TEST(RetrievalOutcome, Forms) {
  // The canonical minimal path template, expected wherever the input gives a template in its
  // six-element form.
  const std::string path = tmpl_map("90", s("unranked"), "90", "c0");
  // Canonical QueryVector: space_digest, then q16, here holding 0 and the two ends of the i32
  // range in their int32 and uint32 forms.
  const std::string qv = m({s("space_digest"), s("sp"), s("q16"), a({"00", "d280000000", "ce7fffffff"})});
  // Only record_id is required: returned and cited default to empty arrays, and query and path to
  // nil. A returned entry needs evidence_id and defaults content_class to nil, so a one-element
  // sequence is enough but an empty one is not. returned and cited take up to 256 entries and q16
  // up to 4096 i32 values. One more entry, or the value 2147483648, is refused.
  check(rt::t_retrieval_outcome, {
      {a({s("r1")}), outcome("r1", "90", "90", "c0", "c0")},
      {m({"00", s("r1"), s("query"), "c0"}), outcome("r1", "90", "90", "c0", "c0")},
      {a({s("r1"), a({a({s("e1")}), a({s("e2"), s("doc")})}), a({s("x"), s("x")}), a({s("sp"), a({"00", "d280000000", "ce7fffffff"})}),
          a({s("t"), s("c"), s("v1"), s("a"), "90", s("unranked")})}),
       outcome("r1", a({m({s("evidence_id"), s("e1"), s("content_class"), "c0"}), m({s("evidence_id"), s("e2"), s("content_class"), s("doc")})}),
               a({s("x"), s("x")}), qv, path)},
      {outcome("r1", array16(256, a({s("e")})), "90", "c0", "c0"),
       outcome("r1", array16(256, m({s("evidence_id"), s("e"), s("content_class"), "c0"})), "90", "c0", "c0")},
      {"80", err("missing field `record_id`")},
      {"90", err("invalid length 0, expected struct RetrievalOutcome with 5 elements")},
      {a({s("r"), "90", "90", "c0", "c0", "c0"}), err("invalid length 6, expected 5 elements in sequence")},
      {m({s("record_id"), s("r"), s("returned"), "c0"}), err("invalid type: unit value, expected an array containing at most 256 items")},
      {m({s("record_id"), s("r"), s("returned"), array16(257, "07")}), err("collection exceeds 256 items")},
      {m({s("record_id"), s("r"), s("cited"), array16(257, "07")}), err("collection exceeds 256 items")},
      {m({s("record_id"), s("r"), s("cited"), a({"07"})}), err("invalid type: integer `7`, expected a string")},
      {m({"05", s("r")}), err("invalid value: integer `5`, expected field index 0 <= i < 5")},
      {m({s("record_id"), s("r"), s("record_id"), s("r")}), err("duplicate field `record_id`")},
      {m({s("record_id"), s("r"), s("query"), "c0", s("query"), "c0"}), err("duplicate field `query`")},
      {m({s("record"), s("r")}), err("unknown field `record`, expected one of `record_id`, `returned`, `cited`, `query`, `path`")},
      {s("r"), err("invalid type: string \"r\", expected struct RetrievalOutcome")},
      {m({s("record_id"), s("r"), s("returned"), a({"90"})}), err("invalid length 0, expected struct ReturnedEvidence with 2 elements")},
      {m({s("record_id"), s("r"), s("returned"), a({"07"})}), err("invalid type: integer `7`, expected struct ReturnedEvidence")},
      {m({s("record_id"), s("r"), s("returned"), a({m({s("evidence"), s("e")})})}),
       err("unknown field `evidence`, expected `evidence_id` or `content_class`")},
      {m({s("record_id"), s("r"), s("returned"), a({m({s("content_class"), s("c")})})}), err("missing field `evidence_id`")},
      {m({s("record_id"), s("r"), s("query"), m({s("space_digest"), s("s")})}), err("missing field `q16`")},
      {m({s("record_id"), s("r"), s("query"), a({s("s")})}), err("invalid length 1, expected struct QueryVector with 2 elements")},
      {m({s("record_id"), s("r"), s("query"), a({s("s"), a({"ce80000000"})})}),
       err("invalid value: integer `2147483648`, expected i32")},
      {m({s("record_id"), s("r"), s("query"), a({s("s"), array16(4097, "c0")})}), err("collection exceeds 4096 items")},
      {m({s("record_id"), s("r"), s("query"), "07"}), err("invalid type: integer `7`, expected struct QueryVector")},
      {m({s("record_id"), s("r"), s("path"), a({s("t")})}), err("invalid length 1, expected struct RetrievalPathTemplate with 8 elements")},
  });
}

TEST(RetrievalOutcome, ShortlistProvenance) {
  // Canonical ShortlistProvenance: ann_recall_mode, now_ms and embedder_model_digest.
  const auto sp = [](const std::string& mode, const std::string& now, const std::string& digest) {
    return m({s("ann_recall_mode"), mode, s("now_ms"), now, s("embedder_model_digest"), digest});
  };
  // now_ms is the only required field and must fit u64; the other two default to nil and take any
  // string. A sequence needs two or three elements. now_ms is written in its shortest integer
  // form, so cf00000000ffffffff becomes ceffffffff, while cd1000 is already shortest and stays.
  check(rt::t_shortlist_provenance, {
      {m({s("now_ms"), "00"}), sp("c0", "00", "c0")},
      {a({"c0", "cf00000000ffffffff"}), sp("c0", "ceffffffff", "c0")},
      {a({s("exact"), "cd1000", s("any text")}), sp(s("exact"), "cd1000", s("any text"))},
      {"90", err("invalid length 1, expected struct ShortlistProvenance with 3 elements")},
      {a({s("exact")}), err("invalid length 1, expected struct ShortlistProvenance with 3 elements")},
      {a({"c0", "00", "c0", "c0"}), err("invalid length 4, expected 3 elements in sequence")},
      {m({s("now_ms"), "ff"}), err("invalid value: integer `-1`, expected u64")},
      {m({s("ann_recall_mode"), s("x")}), err("missing field `now_ms`")},
      {m({"03", "00"}), err("invalid value: integer `3`, expected field index 0 <= i < 3")},
      {m({s("now"), "00"}), err("unknown field `now`, expected one of `ann_recall_mode`, `now_ms`, `embedder_model_digest`")},
      {s("x"), err("invalid type: string \"x\", expected struct ShortlistProvenance")},
  });
}

}  // namespace
