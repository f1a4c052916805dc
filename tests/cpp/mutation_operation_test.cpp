// The canonical form of one mutation operation and of the method it carries.
#include <gtest/gtest.h>

#include <string>

#include "codec/codec.hpp"
#include "protocol/common/mutation_operation.hpp"
#include "protocol/method.hpp"
#include "roundtrip.hpp"

namespace {

using ov::codec::Node;

using ov::test::compact_hex;

Node variant(const ov::codec::Enum& en, std::uint32_t index) {
  Node n;
  n.t = Node::Var;
  n.enm = &en;
  n.variant = index;
  return n;
}

Node operation(std::uint64_t ordinal, std::uint32_t surface, std::uint32_t domain, std::uint32_t method) {
  Node op;
  op.t = Node::Rec;
  op.rec = &ov::protocol::kMutationOperation;
  op.kids.resize(4);
  op.kids[0].t = Node::UInt;
  op.kids[0].u = ordinal;
  op.kids[1] = variant(ov::protocol::kRequestSurface, surface);
  op.kids[2] = variant(ov::protocol::kMutationDomain, domain);
  op.kids[3] = variant(ov::protocol::kMethod, method);
  return op;
}

std::string written(const Node& n) {
  ov::mp::Writer w;
  ov::codec::write(w, n);
  return compact_hex(w.out);
}

TEST(MethodWriter, OperationWithoutParamsIsTheTagAlone) {
  EXPECT_EQ(compact_hex(ov::protocol::encode_method(variant(ov::protocol::kMethod, 4))),
            "81a66d6574686f64a84765744e6f646573");  // {"method": "GetNodes"}
}

TEST(MutationOperationWriter, WritesOrdinalSurfaceDomainAndMethod) {
  EXPECT_EQ(written(operation(0, 0, 0, 4)),
            "84a76f7264696e616c00a773757266616365a56772617068a6646f6d61696eaa67726170685f726f7773"
            "a66d6574686f6481a66d6574686f64a84765744e6f646573");
}

TEST(MutationOperationWriter, OrdinalTakesTheSmallestForm) {
  struct Case { std::uint64_t ordinal; const char* bytes; };
  const Case cases[] = {{127, "7f"}, {128, "cc80"}, {200, "ccc8"}, {65536, "ce00010000"},
                        {70000, "ce00011170"}, {4294967295u, "ceffffffff"}};
  for (const Case& c : cases) {
    const std::string out = written(operation(c.ordinal, 7, 13, 189));
    const std::string prefix = "84a76f7264696e616c" + std::string(c.bytes) + "a773757266616365a56f74686572";
    EXPECT_EQ(out.substr(0, prefix.size()), prefix) << c.ordinal;
    EXPECT_NE(out.find("ad636f6e74726f6c5f706c616e65"), std::string::npos);  // "control_plane"
  }
}

}  // namespace
