// The read-or-write access mode and the distributed graph algorithm, the two
// enumerations that query and view requests share with other areas.
#include <gtest/gtest.h>

#include <string>

#include "protocol/analytics/analytics.hpp"
#include "protocol/common/access_mode.hpp"
#include "roundtrip.hpp"

namespace {

namespace an = ov::protocol::analytics;
using ov::test::a;
using ov::test::check;
using ov::test::err;
using ov::test::m;
using ov::test::s;

// Access mode is read from a bare name, or from a one-entry map whose key names the variant and
// whose value is an empty body. Every accepted form is written back as the bare name. The key may
// be the name as text, the name as bin, or an index (0 is read, 1 is write). The cases show that
// not every integer width counts as an index: "cc01" and "cf…01" both read as write, while
// "cd0001" is refused with "expected variant identifier".
TEST(AccessMode, ReadsANameOrAOneEntryMap) {
  // Each bare name is both an accepted input and the expected output, so a bare name must come
  // back unchanged.
  const std::string read = s("read"), write = s("write");
  check(ov::protocol::t_access_mode, {
      {read, read},
      {write, write},
      {m({write, "c0"}), write},
      {m({write, "80"}), write},
      {m({"c405" "7772697465", "c0"}), write},  // the name as bin
      {m({"00", "c0"}), read},
      {m({"cc01", "c0"}), write},
      {m({"cf0000000000000001", "80"}), write},
      {s("READ"), err("unknown variant `READ`, expected `read` or `write`")},
      {m({s("Read"), "c0"}), err("unknown variant `Read`, expected `read` or `write`")},
      {m({"02", "c0"}), err("invalid value: integer `2`, expected variant index 0 <= i < 2")},
      {m({"cd0001", "c0"}), err("invalid type: integer `1`, expected variant identifier")},
      {m({"c3", "c0"}), err("invalid type: boolean `true`, expected variant identifier")},
      {m({write, "01"}), err("invalid type: integer `1`, expected unit")},
      {m({write, "90"}), err("invalid type: sequence, expected unit")},
      {"80", err("invalid value: map, expected map with a single key")},
      {m({read, "c0", write, "c0"}), err("invalid value: map, expected map with a single key")},
      {"01", err("invalid type: integer `1`, expected string or map")},
      {"c0", err("invalid type: unit value, expected string or map")},
      {"c40472656164", err("invalid type: byte array, expected string or map")},
      {a({read}), err("invalid type: sequence, expected string or map")},
  });
}

// Expected-variant text that every unknown-name error below repeats. It lists the three variants
// in index order: index 0 is PageRank, 1 is ConnectedComponents and 2 is Bfs. That gives the index
// bound of 3 in the refusal test.
const std::string kAlgos = "one of `PageRank`, `ConnectedComponents`, `Bfs`";

// The algorithm key may be a name or an index. A struct body may be a map keyed by field name or
// position, or a sequence in field order. Output always uses names and a named-field map. For
// example, index 0 with keys 1 then 0 reads as PageRank and is written with damping before
// iterations. A damping given as the integer "01" comes back as a float. Unknown keys such as
// "tol" or 7 are skipped along with their values.
TEST(DistAlgo, ReadsEachVariantInMapOrSequenceForm) {
  const std::string cc = s("ConnectedComponents");
  // Canonical PageRank output: named fields, with damping written first and iterations second.
  const std::string page_rank = m({s("PageRank"), m({s("damping"), "cb3feb333333333333", s("iterations"), "14"})});
  const std::string bfs = m({s("Bfs"), m({s("source"), s("a")})});
  check(an::t_dist_algo, {
      {cc, cc},
      {m({cc, "c0"}), cc},
      {m({"01", "80"}), cc},
      {page_rank, page_rank},
      {m({s("PageRank"), a({"cb3feb333333333333", "cf0000000000000014"})}), page_rank},
      {m({"00", m({"01", "14", "00", "cb3feb333333333333"})}), page_rank},
      // Keys that name no field are passed over with their values.
      {m({s("PageRank"), m({s("tol"), "d40100", s("iterations"), "14", s("damping"), "cb3feb333333333333"})}),
       page_rank},
      {m({s("PageRank"), m({s("damping"), "01", s("iterations"), "00"})}),
       m({s("PageRank"), m({s("damping"), "cb3ff0000000000000", s("iterations"), "00"})})},
      {m({s("Bfs"), a({"c40161"})}), bfs},
      {m({"02", m({s("source"), s("a"), "07", "c0"})}), bfs},
  });
}

// Name matching is case-sensitive, so `bfs` is refused. The two sequence-length errors differ. A
// sequence too short for the struct names the variant and the count it needs. A sequence too long
// reports "expected N element in sequence". Within fields, "ff" is read as -1 and refused as
// usize, and a text damping is refused as f64.
TEST(DistAlgo, RefusesWhatIsNoAlgorithm) {
  check(an::t_dist_algo, {
      {s("Dfs"), err("unknown variant `Dfs`, expected " + kAlgos)},
      {m({s("bfs"), a({s("a")})}), err("unknown variant `bfs`, expected " + kAlgos)},
      {m({"03", "c0"}), err("invalid value: integer `3`, expected variant index 0 <= i < 3")},
      {"80", err("invalid value: map, expected map with a single key")},
      {"01", err("invalid type: integer `1`, expected string or map")},
      {m({s("ConnectedComponents"), "00"}), err("invalid type: integer `0`, expected unit")},
      {m({s("PageRank"), a({"cb3feb333333333333"})}),
       err("invalid length 1, expected struct variant DistAlgo::PageRank with 2 elements")},
      {m({s("Bfs"), a({})}), err("invalid length 0, expected struct variant DistAlgo::Bfs with 1 element")},
      {m({s("Bfs"), a({s("a"), s("b")})}), err("invalid length 2, expected 1 element in sequence")},
      {m({s("PageRank"), m({s("damping"), "00"})}), err("missing field `iterations`")},
      {m({s("Bfs"), m({s("source"), s("a"), s("source"), s("b")})}), err("duplicate field `source`")},
      {m({s("PageRank"), a({"00", "ff"})}), err("invalid value: integer `-1`, expected usize")},
      {m({s("PageRank"), a({s("x"), "00"})}), err("invalid type: string \"x\", expected f64")},
      {m({s("Bfs"), m({s("source"), "c0"})}), err("invalid type: unit value, expected a string")},
  });
}

}  // namespace
