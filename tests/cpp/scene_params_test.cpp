// Scene edits and screen observation read as request operations and written
// back canonically: the worked body byte for byte, blobs from bytes, text or a
// list of byte values written as bin of every length form, optional parents,
// and the refusals of the node-id records they sit beside.
#include <gtest/gtest.h>

#include <string>

#include "protocol/method.hpp"
#include "roundtrip.hpp"

namespace {

using ov::test::a;
using ov::test::b;
using ov::test::check;
using ov::test::err;
using ov::test::m;
using ov::test::method_body;
using ov::test::s;

const ov::codec::Type& kMethod = ov::protocol::t_method;
const std::string kNil = "c0";

std::string add(const std::string& params) { return method_body("AddSceneObject", params); }
std::string added(const std::string& pose, const std::string& parent) {
  return add(m({s("pose_msgpack"), pose, s("parent"), parent}));
}
std::string set_pose(const std::string& params) { return method_body("SetPose", params); }
std::string reparent(const std::string& params) { return method_body("Reparent", params); }
std::string reparented(const std::string& node, const std::string& parent) {
  return reparent(m({s("node_id"), node, s("new_parent"), parent}));
}
std::string observe(const std::string& params) { return method_body("ObserveScreen", params); }

TEST(SceneParams, AddSceneObjectWorkedExample) {
  // 82, A6 "method", AE "AddSceneObject", A6 "params", 82, AC "pose_msgpack", C4 01 80, A6 "parent", C0
  const std::string body =
      "82a66d6574686f64ae4164645363656e654f626a656374a6706172616d73"
      "82ac706f73655f6d73677061636bc40180a6706172656e74c0";
  check(kMethod, {
      {add(m({s("pose_msgpack"), "c40180"})), body},
      {add(m({s("parent"), kNil, s("pose_msgpack"), "c40180"})), body},
      {add(m({"00", "c40180", "01", kNil})), body},
      {add(m({s("pose_msgpack"), a({"cc80"})})), body},
  });
}

TEST(SceneParams, BlobsKeepTheirBytes) {
  const std::string b300(300, 'p');
  const std::string b70000(70000, '\x01');
  check(kMethod, {
      // From a str, from a list of byte values, and not MessagePack at all.
      {added(s("ab"), kNil), added("c4026162", kNil)},
      {added(a({"01", "02", "03"}), kNil), added("c403010203", kNil)},
      {added(a({"00", "ccff"}), kNil), added("c40200ff", kNil)},
      {added("c401c1", s("root")), added("c401c1", s("root"))},
      // A str is taken as its bytes, which need not be UTF-8: the blob is never opened.
      {added("a2fffe", kNil), added("c402fffe", kNil)},
      {added("c400", s("")), added("c400", s(""))},
      {added(b(b300), kNil), added("c5012c" + ov::test::compact_hex(b300), kNil)},
      {added(s(b70000), kNil), added("c600011170" + ov::test::compact_hex(b70000), kNil)},
      {added(a({"01", "cd0100"}), kNil), err("invalid value: integer `256`, expected u8")},
      {added(a({"ff"}), kNil), err("invalid value: integer `-1`, expected u8")},
      {added(a({s("x")}), kNil), err("invalid type: string \"x\", expected u8")},
      {added(a({"cb3ff0000000000000"}), kNil), err("invalid type: floating point `1.0`, expected u8")},
      {added(a({"c3"}), kNil), err("invalid type: boolean `true`, expected u8")},
      {added(kNil, kNil), err("invalid type: unit value, expected byte array")},
      {added("01", kNil), err("invalid type: integer `1`, expected byte array")},
      {observe(m({s("obs_msgpack"), "c400"})), observe("81" + s("obs_msgpack") + "c400")},
      {observe(m({"00", s("")})), observe("81" + s("obs_msgpack") + "c400")},
      {observe(m({s("obs_msgpack"), "c403010203"})), observe(m({s("obs_msgpack"), "c403010203"}))},
      {set_pose(m({s("pose_msgpack"), "c40180", s("node_id"), s("n")})),
       set_pose(m({s("node_id"), s("n"), s("pose_msgpack"), "c40180"}))},
  });
}

TEST(SceneParams, NodeIdsAndParents) {
  check(kMethod, {
      {reparent(m({s("node_id"), s("n")})), reparented(s("n"), kNil)},
      {reparent(m({s("node_id"), s("n"), s("new_parent"), kNil})), reparented(s("n"), kNil)},
      {reparent(m({"01", s("p"), "00", s("n")})), reparented(s("n"), s("p"))},
      {reparent(m({s("node_id"), b("n"), s("new_parent"), b("")})), reparented(s("n"), s(""))},
      {reparent(m({s("node_id"), s("")})), reparented(s(""), kNil)},
      {reparent(m({s("node_id"), "c401ff"})), err("invalid value: byte array, expected a string")},
      {reparent(m({s("node_id"), s("n"), s("new_parent"), "01"})), err("invalid type: integer `1`, expected a string")},
      {reparent(m({s("node_id"), s("n"), s("new_parent"), kNil, s("new_parent"), kNil})),
       err("duplicate field `new_parent`")},
      {reparent(m({"02", s("p")})), err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {reparent(m({s("new_parent"), s("p")})), err("missing field `node_id`")},
      {add(m({s("parent"), kNil, s("parent"), kNil, s("pose_msgpack"), "c400"})), err("duplicate field `parent`")},
      {add(m({s("pose_msgpack"), "c400", s("parent"), b("p")})), added("c400", s("p"))},
      {add(m({s("pose_msgpack"), "c400", s("pose_msgpack"), "c400"})), err("duplicate field `pose_msgpack`")},
      // A repeat is refused before its value is read, and a position repeats a name.
      {add(m({s("pose_msgpack"), "c400", s("pose_msgpack"), "01"})), err("duplicate field `pose_msgpack`")},
      {set_pose(m({s("node_id"), s("n"), "00", "01"})), err("duplicate field `node_id`")},
      {reparent(m({"01", kNil, b("new_parent"), "01"})), err("duplicate field `new_parent`")},
      {set_pose(m({s("node_id"), s("n"), s("pose_msgpack"), "c400"})),
       set_pose(m({s("node_id"), s("n"), s("pose_msgpack"), "c400"}))},
  });
}

TEST(SceneParams, Refusals) {
  check(kMethod, {
      {add("80"), err("missing field `pose_msgpack`")},
      {add(m({s("parent"), s("p")})), err("missing field `pose_msgpack`")},
      {set_pose(m({s("pose_msgpack"), "c400"})), err("missing field `node_id`")},
      {set_pose("80"), err("missing field `node_id`")},
      {set_pose(m({s("node_id"), s("n")})), err("missing field `pose_msgpack`")},
      {observe("80"), err("missing field `obs_msgpack`")},
      // Closed records: an unknown key is refused even when every field is present.
      {add(m({s("pose_msgpack"), "c400", s("parent"), kNil, s("pose"), "c400"})),
       err("unknown field `pose`, expected `pose_msgpack` or `parent`")},
      {add(m({"c40261ff", "c400"})), err("unknown field `a\xef\xbf\xbd`, expected `pose_msgpack` or `parent`")},
      {set_pose(m({s("parent"), s("p")})), err("unknown field `parent`, expected `node_id` or `pose_msgpack`")},
      {observe(m({s("pose_msgpack"), "c400"})), err("unknown field `pose_msgpack`, expected `obs_msgpack`")},
      {observe(m({"01", "c400"})), err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {add(m({"cd0000", "c400"})), err("invalid type: integer `0`, expected field identifier")},
      {add(m({"d000", "c400"})), err("invalid type: integer `0`, expected field identifier")},
      {add(m({kNil, "c400"})), err("invalid type: unit value, expected field identifier")},
      // A map only: the sequence form is refused.
      {add(a({"c400", kNil})), err("invalid type: sequence, expected struct variant Method::AddSceneObject")},
      {set_pose(a({s("n"), "c400"})), err("invalid type: sequence, expected struct variant Method::SetPose")},
      {reparent(s("n")), err("invalid type: string \"n\", expected struct variant Method::Reparent")},
      {observe(kNil), err("invalid type: unit value, expected struct variant Method::ObserveScreen")},
  });
}

// The node-id records of placing a node in the world and listing its children.
TEST(SceneParams, NodeIdOperations) {
  auto world = [](const std::string& params) { return method_body("WorldTransform", params); };
  auto children = [](const std::string& params) { return method_body("SceneChildren", params); };
  check(kMethod, {
      {world(m({s("node_id"), b("n")})), world("81a76e6f64655f6964a16e")},
      {children(m({"00", s("")})), children("81" + s("node_id") + "a0")},
      {world(m({"01", s("n")})), err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {world(m({s("node"), s("n")})), err("unknown field `node`, expected `node_id`")},
      {world(m({"c404" "6e6f6465", s("n")})), err("unknown field `node`, expected `node_id`")},
      {children(a({s("n")})), err("invalid type: sequence, expected struct variant Method::SceneChildren")},
      {children("80"), err("missing field `node_id`")},
  });
}

}  // namespace
