// Resharding, catalog, rebalancing, Raft membership and placement operations
// read and written as typed request operations: worked bodies byte for byte,
// optional fields written as nil, keys by index, and the refusals that name a
// field, a bound or the expected shape.
#include <gtest/gtest.h>

#include <string>

#include "protocol/method.hpp"
#include "roundtrip.hpp"

namespace {

using ov::test::Case;
using ov::test::d;
using ov::test::err;
using ov::test::m;
using ov::test::method_body;
using ov::test::s;

// The method type every case in this document is checked against; all tests share this one
// reference.
const ov::codec::Type& kMethod = ov::protocol::t_method;

// The graph entry with value g, reused so every body spells that field alike; in written bodies it
// always comes first, since the written order follows the record's fields, as the CatalogReassign
// case shows by moving it from last to first.
std::string graph_g() { return s("graph") + s("g"); }

// Full expected hex for each operation, so any change to field order, nil writing or float width
// shows up byte for byte.
TEST(ClusterCatalogParams, WorkedBodies) {
  // In MessagePack 0x82 opens a two-entry map, 0xc0 is nil and 0xcb starts a float64;
  // CatalogAssign and RebalancePlan come back with one more entry than given because their unset
  // optional fields are written as nil. The tolerance 0x3fe0000000000000 is 0.5 as an IEEE double.
  // CatalogList carries no params entry at all, and CatalogReassign's keys, given as shard then
  // graph, are written as graph then shard.
  ov::test::check(kMethod, {
      {method_body("Reshard", "82" + graph_g() + s("to_shard") + "03"),
       "82a66d6574686f64a752657368617264a6706172616d7382a56772617068a167a8746f5f736861726403"},
      {method_body("CatalogAssign", "82" + graph_g() + s("shard") + "00"),
       "82a66d6574686f64ad436174616c6f6741737369676ea6706172616d7383a56772617068a167a57368617264"
       "00a46e6f6465c0"},
      {method_body("RebalancePlan", "81" + s("tolerance") + "cb3fe0000000000000"),
       "82a66d6574686f64ad526562616c616e6365506c616ea6706172616d7382a9746f6c6572616e6365cb3fe000"
       "0000000000a96d61785f6d6f766573c0"},
      {method_body("RebalanceExecute", "80"),
       "82a66d6574686f64b0526562616c616e636545786563757465a6706172616d7382a9746f6c6572616e6365c0"
       "a96d61785f6d6f766573c0"},
      {"81" + s("method") + s("CatalogList"), "81a66d6574686f64ab436174616c6f674c697374"},
      {method_body("CatalogReassign", "82" + s("shard") + "cd0102" + graph_g()),
       method_body("CatalogReassign", "82" + graph_g() + s("shard") + "cd0102")},
  });
}

// Shard numbers are u32 and move budgets usize; any MessagePack integer width is taken when its
// value fits, and the shortest form is written back.
TEST(ClusterCatalogParams, IntegerRanges) {
  // Reshard has no optional fields, so its written form has the same shape as its input.
  const auto reshard = [](const std::string& shard) {
    return method_body("Reshard", "82" + graph_g() + s("to_shard") + shard);
  };
  const auto assign = [](const std::string& shard) {
    return method_body("CatalogAssign", "82" + graph_g() + s("shard") + shard);
  };
  // The written form of assign: the absent node is added as nil after shard.
  const auto assigned = [](const std::string& shard) {
    return method_body("CatalogAssign", "83" + graph_g() + s("shard") + shard + s("node") + "c0");
  };
  // moves gives only max_moves; moved is its written form, with tolerance written first as nil.
  const auto moves = [](const std::string& v) { return method_body("RebalancePlan", "81" + s("max_moves") + v); };
  const auto moved = [](const std::string& v) {
    return method_body("RebalancePlan", "82" + s("tolerance") + "c0" + s("max_moves") + v);
  };
  // Worked bounds: 0xceffffffff is 4294967295, the u32 maximum, and is kept; the same value in the
  // eight-byte 0xcf form shrinks to 0xce; 0xcf0000000100000000 is 2^32, one past the bound, and is
  // refused. 0xff is the negative fixint -1, and 0xd005 is an int8 holding 5, written back as
  // fixint 05. For max_moves the full 64-bit maximum is kept, while floats, strings and nil are
  // refused by type rather than converted.
  ov::test::check(kMethod, {
      {reshard("ceffffffff"), reshard("ceffffffff")},
      {reshard("cf00000000ffffffff"), reshard("ceffffffff")},
      {reshard("cf0000000100000000"), err("invalid value: integer `4294967296`, expected u32")},
      {reshard("ff"), err("invalid value: integer `-1`, expected u32")},
      {reshard("d005"), reshard("05")},  // a signed form holding a value in range
      {reshard("cb4008000000000000"), err("invalid type: floating point `3.0`, expected u32")},
      {reshard("c0"), err("invalid type: unit value, expected u32")},
      {assign("ceffffffff"), assigned("ceffffffff")},
      {assign("cf0000000100000000"), err("invalid value: integer `4294967296`, expected u32")},
      {moves("ff"), err("invalid value: integer `-1`, expected usize")},
      {moves("00"), moved("00")},
      {moves("cfffffffffffffffff"), moved("cfffffffffffffffff")},
      {moves("a131"), err("invalid type: string \"1\", expected usize")},
      {moves("d30000000000000005"), moved("05")},  // a signed form holding a budget in range
      {moves("cb3ff0000000000000"), err("invalid type: floating point `1.0`, expected usize")},
  });
}

// node on CatalogAssign, and tolerance and max_moves on the rebalance operations, may be absent or
// nil, and both write the same bytes; tolerance takes any numeric form and is always written as a
// float64.
TEST(ClusterCatalogParams, OptionalFields) {
  // The written form for shard 1 with no node; both the absent and the explicit nil input must
  // reach it.
  const std::string nodeless = method_body("CatalogAssign", "83" + graph_g() + s("shard") + "01" + s("node") + "c0");
  const auto tolerance = [](const std::string& v) {
    return method_body("RebalanceExecute", "81" + s("tolerance") + v);
  };
  // tolerance followed by max_moves as nil, the form every tolerance input below is written in.
  const auto written = [](const std::string& v) {
    return method_body("RebalanceExecute", "82" + s("tolerance") + v + s("max_moves") + "c0");
  };
  // Worked conversions: fixint 1 becomes 0x3ff0000000000000, that is 1.0; float32 0x3e800000 is
  // 0.25 and widens to 0x3fd0000000000000; all-ones 0xcf is 2^64 - 1, which has no exact double
  // and rounds to 2^64, 0x43f0000000000000; the int64 minimum -2^63 is exact as
  // 0xc3e0000000000000. float32 0x00000001 is the smallest subnormal, 2^-149, exact as
  // 0x36a0000000000000, and the signalling NaN 0xff800001 keeps its sign and has its payload
  // shifted left 29 bits into the wider mantissa.
  ov::test::check(kMethod, {
      // Absent and nil give the same bytes; a value is kept.
      {method_body("CatalogAssign", "82" + graph_g() + s("shard") + "01"), nodeless},
      {method_body("CatalogAssign", "83" + graph_g() + s("shard") + "01" + s("node") + "c0"), nodeless},
      {method_body("CatalogAssign", "83" + s("node") + "07" + s("shard") + "01" + graph_g()),
       method_body("CatalogAssign", "83" + graph_g() + s("shard") + "01" + s("node") + "07")},
      // A nil first value still counts as met.
      {method_body("CatalogAssign", "84" + graph_g() + s("shard") + "01" + s("node") + "c0" + s("node") + "07"),
       err("duplicate field `node`")},
      // Integers and singles widen to doubles; NaN, infinities and negatives are kept.
      {tolerance("01"), written("cb3ff0000000000000")},
      {tolerance("ca3e800000"), written("cb3fd0000000000000")},
      {tolerance("cb7ff8000000000000"), written("cb7ff8000000000000")},
      {tolerance("cbfff0000000000000"), written("cbfff0000000000000")},
      {tolerance("d3ffffffffffffffff"), written(d(-1.0))},
      // Integers go to the nearest double; a single widens exactly, a signalling
      // NaN's payload and sign and a subnormal included.
      {tolerance("cfffffffffffffffff"), written("cb43f0000000000000")},
      {tolerance("d38000000000000000"), written("cbc3e0000000000000")},
      {tolerance("caff800001"), written("cbfff0000020000000")},
      {tolerance("ca00000001"), written("cb36a0000000000000")},
      {tolerance("c3"), err("invalid type: boolean `true`, expected f64")},
      {tolerance("a130"), err("invalid type: string \"0\", expected f64")},
  });
}

// The exact error text for each malformed params body: missing and duplicate fields, wrong
// container shapes, keys by index and unknown names.
TEST(ClusterCatalogParams, Refusals) {
  // Struct-variant params must be a map; an array (0x90, 0x92) or nil is refused with the variant
  // named. Numeric keys are field indexes, written back by name, and a key of 2 on Reshard fails
  // against the bound 0 <= i < 2 because Reshard has two fields. Only fixint and uint8 (0xcc02)
  // act as index keys; the uint16 form 0xcd0000 is refused as no field identifier even with value
  // 0, as are negative and nil keys. The 0xc403 key holds a byte that is not valid UTF-8, so the
  // error shows U+FFFD in its place.
  ov::test::check(kMethod, {
      {method_body("Reshard", "80"), err("missing field `graph`")},
      {method_body("Reshard", "81" + graph_g()), err("missing field `to_shard`")},
      {method_body("CatalogReassign", "81" + s("shard") + "01"), err("missing field `graph`")},
      {method_body("RebalanceExecute", "90"),
       err("invalid type: sequence, expected struct variant Method::RebalanceExecute")},
      {method_body("Reshard", "92" + s("g") + "01"), err("invalid type: sequence, expected struct variant Method::Reshard")},
      {method_body("CatalogRemove", "c0"), err("invalid type: unit value, expected struct variant Method::CatalogRemove")},
      // Keys by index, written back by name; the bound names the field count.
      {method_body("Reshard", "82" "00" + s("g") + "01" "03"), method_body("Reshard", "82" + graph_g() + s("to_shard") + "03")},
      {method_body("Reshard", "81" "02" "03"), err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {method_body("CatalogAssign", "83" "00" + s("g") + "01" "01" "02" "05"),
       method_body("CatalogAssign", "83" + graph_g() + s("shard") + "01" + s("node") + "05")},
      {method_body("CatalogAssign", "81" "03" "05"), err("invalid value: integer `3`, expected field index 0 <= i < 3")},
      {method_body("CatalogRemove", "81" "01" + s("g")), err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {method_body("RebalancePlan", "81" "cc02" "c0"), err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {method_body("RebalancePlan", "81" "cd0000" "c0"), err("invalid type: integer `0`, expected field identifier")},
      {method_body("RebalancePlan", "81" "ff" "c0"), err("invalid type: integer `-1`, expected field identifier")},
      {method_body("RebalancePlan", "81" "c0" "c0"), err("invalid type: unit value, expected field identifier")},
      // Unknown names list the record's fields in order.
      {method_body("CatalogRemove", "81" + s("shard") + "01"), err("unknown field `shard`, expected `graph`")},
      {method_body("Reshard", "81" + s("shard") + "01"), err("unknown field `shard`, expected `graph` or `to_shard`")},
      {method_body("CatalogAssign", "81" + s("to_shard") + "01"),
       err("unknown field `to_shard`, expected one of `graph`, `shard`, `node`")},
      {method_body("RebalancePlan", "81" "c403" "ff6d61" "c0"),
       err("unknown field `\xef\xbf\xbdma`, expected `tolerance` or `max_moves`")},
      {method_body("Reshard", "82" + graph_g() + graph_g()), err("duplicate field `graph`")},
      // Entries are read in order: the first bad value wins over a later unknown key.
      {method_body("Reshard", "82" + s("graph") + "01" + s("x") + "01"), err("invalid type: integer `1`, expected a string")},
      {method_body("CatalogRemove", "81" + s("graph") + "c0"), err("invalid type: unit value, expected a string")},
      {method_body("CatalogRemove", "81" + s("graph") + "c401ff"),
       err("invalid value: byte array, expected a string")},
      // The operations without parameters take nil alone.
      {method_body("CatalogList", "80"), err("invalid type: map, expected unit variant Method::CatalogList")},
      {method_body("CatalogList", "c0"), "81a66d6574686f64ab436174616c6f674c697374"},
  });
}

// The catalog removal and the trigger listing have the same params bytes; a
// bin key and a bin text are read as text by both.
TEST(ClusterCatalogParams, RemovalSharesTheTriggerListingShape) {
  // Both key and value are bin8 (0xc4) with lengths 5 and 3, not str, yet both operations read
  // them as text.
  const std::string in = "81" "c405" "6772617068" "c403" "676931";
  // The written form, where key and value carry str markers.
  const std::string params = "81" + s("graph") + s("gi1");
  // CatalogRemove and ListTriggers read the same input to the same params, so they must write
  // identical bytes.
  ov::test::check(kMethod, {
      {method_body("CatalogRemove", in), method_body("CatalogRemove", params)},
      {method_body("ListTriggers", in), method_body("ListTriggers", params)},
      {method_body("CatalogRemove", "81" + s("graph") + s("")), method_body("CatalogRemove", "81" + s("graph") + s(""))},
  });
}

// Builds the four-entry request map in field order; the epoch is spliced in as given hex while the
// other three values are wrapped, so callers can pass any integer form of the epoch.
std::string placement_request(const std::string& tenant, const std::string& partition, const std::string& epoch) {
  return "84" + s("schema_version") + s("1") + s("tenant_ref") + s(tenant) + s("partition_ref") + s(partition) +
         s("client_epoch") + epoch;
}

// RaftAddLearner is written with its unset group as nil first; the voter 300 stays uint16
// (0xcd012c); PlacementRoute nests the request map; ClusterMembers takes no params or nil but
// refuses an empty map or array.
TEST(ClusterRaftPlacementParams, WorkedBodies) {
  // The request map is the single params entry of PlacementRoute.
  const std::string route = "81" + s("request") + placement_request("t1", "p1", "05");
  ov::test::check(kMethod, {
      {method_body("RaftAddLearner", "82" + s("node_id") + "07" + s("addr") + s("learner")),
       "82a66d6574686f64ae526166744164644c6561726e6572a6706172616d7383a567726f7570c0a76e6f64655f"
       "696407a461646472a76c6561726e6572"},
      {method_body("RaftChangeMembership", "82" + s("group") + "03" + s("voters") + "930102cd012c"),
       method_body("RaftChangeMembership", "82a567726f757003a6766f746572739301" "02cd012c")},
      {method_body("PlacementRoute", route),
       method_body("PlacementRoute", "81a772657175657374" "84ae736368656d615f76657273696f6ea131aa74656e616e"
                                     "745f726566a27431ad706172746974696f6e5f726566a27031ac636c69656e745f"
                                     "65706f636805")},
      {method_body("PlacementAdmin", "81" + s("op") + "82" + s("operation") + s("abort_move") + s("move_id") + s("m1")),
       method_body("PlacementAdmin", "81a26f7082a96f7065726174696f6eaa61626f72745f6d6f7665a76d6f76655f6964a26d31")},
      {"81" + s("method") + s("ClusterMembers"), "81a66d6574686f64ae436c75737465724d656d62657273"},
      {method_body("ClusterMembers", "c0"), "81a66d6574686f64ae436c75737465724d656d62657273"},
      {method_body("ClusterMembers", "80"), err("invalid type: map, expected unit variant Method::ClusterMembers")},
      {method_body("ClusterMembers", "90"), err("invalid type: sequence, expected unit variant Method::ClusterMembers")},
  });
}

// RaftAddLearner has an optional u64 group plus node_id and addr; RaftChangeMembership has group
// and voters.
TEST(ClusterRaftPlacementParams, RaftRecords) {
  // The written form, with the nil group placed first; reading it back gives the same bytes.
  const std::string learner = "83" + s("group") + "c0" + s("node_id") + "07" + s("addr") + s("a");
  // voters gives only the list; written puts a nil group before it.
  const auto voters = [](const std::string& v) {
    return method_body("RaftChangeMembership", "81" + s("voters") + v);
  };
  const auto written = [](const std::string& v) {
    return method_body("RaftChangeMembership", "82" + s("group") + "c0" + s("voters") + v);
  };
  // Voters are a list of u64: an empty list, duplicates and any order are kept, and 0xcc03 shrinks
  // to fixint 03. A map or a bin8 body is refused as not a sequence, and a negative or string
  // element is refused as not u64. Index key 3 on RaftAddLearner fails against the bound 3, its
  // field count.
  ov::test::check(kMethod, {
      {method_body("RaftAddLearner", "82" + s("node_id") + "07" + s("addr") + s("a")), method_body("RaftAddLearner", learner)},
      {method_body("RaftAddLearner", learner), method_body("RaftAddLearner", learner)},
      {method_body("RaftAddLearner", "83" "00" "cc09" "01" "07" "02" + s("a")),
       method_body("RaftAddLearner", "83" + s("group") + "09" + s("node_id") + "07" + s("addr") + s("a"))},
      {method_body("RaftAddLearner", "81" "03" "07"), err("invalid value: integer `3`, expected field index 0 <= i < 3")},
      {method_body("RaftAddLearner", "81" "cd0001" "07"), err("invalid type: integer `1`, expected field identifier")},
      {method_body("RaftAddLearner", "80"), err("missing field `node_id`")},
      {method_body("RaftAddLearner", "81" + s("node_id") + "07"), err("missing field `addr`")},
      {method_body("RaftAddLearner", "82" + s("group") + "ff" + s("node_id") + "07"),
       err("invalid value: integer `-1`, expected u64")},
      {method_body("RaftAddLearner", "81" + s("address") + s("a")),
       err("unknown field `address`, expected one of `group`, `node_id`, `addr`")},
      {method_body("RaftAddLearner", "93c007" + s("a")),
       err("invalid type: sequence, expected struct variant Method::RaftAddLearner")},
      // Any list of voters: empty, repeated, unordered; each a u64.
      {voters("90"), written("90")},
      {voters("9303cc0303"), written("93030303")},
      {voters("91cfffffffffffffffff"), written("91cfffffffffffffffff")},
      {voters("80"), err("invalid type: map, expected a sequence")},
      {voters("9201ff"), err("invalid value: integer `-1`, expected u64")},
      {voters("91a131"), err("invalid type: string \"1\", expected u64")},
      {voters("c4020102"), err("invalid type: byte array, expected a sequence")},  // bytes are no list here
      {method_body("RaftChangeMembership", "81" + s("group") + "01"), err("missing field `voters`")},
      {method_body("RaftChangeMembership", "81" "02" "90"), err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {method_body("RaftChangeMembership", "90"),
       err("invalid type: sequence, expected struct variant Method::RaftChangeMembership")},
  });
}

// schema_version is an enum whose one variant is "1": it is taken as a bare string, or as a
// one-entry map from the variant (by name, by index 0 or as bin) to nil or an empty map, and is
// always written back as the string.
TEST(ClusterRaftPlacementParams, RouteRequest) {
  const auto route = [](const std::string& request) { return method_body("PlacementRoute", "81" + s("request") + request); };
  // The written form every accepted spelling below must reach.
  const std::string canonical = route(placement_request("t", "p", "09"));
  // Only the schema_version bytes vary; the other three entries stay fixed.
  const auto with_version = [](const std::string& v) {
    return "84" + s("schema_version") + v + s("tenant_ref") + s("t") + s("partition_ref") + s("p") + s("client_epoch") + "09";
  };
  // A bare bin is refused though a bin key inside the map is taken; an empty map names no variant,
  // and a variant value of 5 is refused as not unit. The request also reads as a four-element
  // array in field order (0x94); two elements report the struct's length and five report the
  // element count. The outer key request may be bin (0xc407), and an outer array is refused.
  ov::test::check(kMethod, {
      // The schema version in every accepted spelling is written as "1".
      {route(with_version("a131")), canonical},
      {route(with_version("81a131c0")), canonical},
      {route(with_version("81a13180")), canonical},
      {route(with_version("8100c0")), canonical},
      {route(with_version("81c40131c0")), canonical},
      {route(with_version("a132")), err("unknown variant `2`, expected `1`")},
      {route(with_version("81a13105")), err("invalid type: integer `5`, expected unit")},
      {route(with_version("01")), err("invalid type: integer `1`, expected string or map")},
      {route(with_version("c40131")), err("invalid type: byte array, expected string or map")},
      {route(with_version("80")), err("invalid value: map, expected map with a single key")},
      {route(with_version("8101c0")), err("invalid value: integer `1`, expected variant index 0 <= i < 1")},
      {route(with_version("81c3c0")), err("invalid type: boolean `true`, expected variant identifier")},
      // The sequence form; short and long sequences.
      {route("94a131a174a170" "09"), canonical},
      {route("92a131a174"), err("invalid length 2, expected struct PlacementRouteRequest with 4 elements")},
      {route("95a131a174a17009c0"), err("invalid length 5, expected 4 elements in sequence")},
      {route("c0"), err("invalid type: unit value, expected struct PlacementRouteRequest")},
      {route("81" + s("tenant") + s("t")),
       err("unknown field `tenant`, expected one of `schema_version`, `tenant_ref`, `partition_ref`, `client_epoch`")},
      {route("81" "04" "c0"), err("invalid value: integer `4`, expected field index 0 <= i < 4")},
      {route("82" + s("tenant_ref") + s("t") + s("partition_ref") + s("p")), err("missing field `schema_version`")},
      {method_body("PlacementRoute", "80"), err("missing field `request`")},
      {method_body("PlacementRoute", "81" + s("req") + "c0"), err("unknown field `req`, expected `request`")},
      {method_body("PlacementRoute", "81" "c407" "72657175657374" + placement_request("t", "p", "09")), canonical},
      {method_body("PlacementRoute", "91" + placement_request("t", "p", "09")),
       err("invalid type: sequence, expected struct variant Method::PlacementRoute")},
  });
}

// op is an internally tagged enum: the operation field picks assign, move or abort_move, at
// indexes 0, 1 and 2 in that order, and each is written with operation first, then that variant's
// own fields.
TEST(ClusterRaftPlacementParams, AdminOperations) {
  // op is the one params entry of PlacementAdmin.
  const auto admin = [](const std::string& op) { return method_body("PlacementAdmin", "81" + s("op") + op); };
  // The written form of an assign of tenant t to group 2.
  const std::string assign = admin("83" + s("operation") + s("assign") + s("tenant") + s("t") + s("group") + "02");
  // The written form of a move; range_start 10 above range_end 5 is kept, as no order between them
  // is checked.
  const std::string move = admin("85" + s("operation") + s("move") + s("tenant") + s("t") + s("range_start") + "0a" +
                                 s("range_end") + "05" + s("target") + "03");
  // The array form puts the tag first and then the variant's fields in order, so 0x93 with assign,
  // t and 2 equals assign. In the map form index keys count the variant's fields, not the tag: 00
  // is tenant and 01 is group. Tag index 01 selects move, and the uint64 0xcf...02 selects
  // abort_move, while the uint16 and uint32 forms are refused. Too short an array names the
  // variant's field count; too long reports how many elements were expected.
  ov::test::check(kMethod, {
      // The tag may stand anywhere; it is written first.
      {admin("83" + s("tenant") + s("t") + s("operation") + s("assign") + s("group") + "02"), assign},
      {admin("93" + s("assign") + s("t") + "02"), assign},
      {admin("83" "00" + s("t") + "01" "02" + s("operation") + s("assign")), assign},
      // A range running backwards is carried as given; the tag by index or as bytes.
      {admin("95" + s("move") + s("t") + "0a" "05" "03"), move},
      {admin("85" + s("operation") + "01" + s("tenant") + s("t") + s("range_start") + "0a" + s("range_end") + "05" +
             s("target") + "03"),
       move},
      {admin("85" "c409" "6f7065726174696f6e" "c404" "6d6f7665" + s("tenant") + s("t") + s("range_start") + "0a" +
             s("range_end") + "05" + s("target") + "03"),
       move},
      {admin("92" "02" + s("m1")), admin("82" + s("operation") + s("abort_move") + s("move_id") + s("m1"))},
      // Refusals of the tag.
      {admin("81" + s("tenant") + s("t")), err("missing field `operation`")},
      {admin("90"), err("missing field `operation`")},
      {admin("83" + s("operation") + s("assign") + s("operation") + s("assign") + s("tenant") + s("t")),
       err("duplicate field `operation`")},
      {admin("81" + s("operation") + s("Assign")), err("unknown variant `Assign`, expected one of `assign`, `move`, `abort_move`")},
      {admin("81" + s("operation") + "03"), err("invalid value: integer `3`, expected variant index 0 <= i < 3")},
      {admin("81" + s("operation") + "c0"), err("invalid type: unit value, expected variant identifier")},
      // A tag index is a fixint, uint 8 or uint 64; the 16- and 32-bit forms are no identifier.
      {admin("82" + s("operation") + "cf0000000000000002" + s("move_id") + s("m1")),
       admin("82" + s("operation") + s("abort_move") + s("move_id") + s("m1"))},
      {admin("81" + s("operation") + "cd0000"), err("invalid type: integer `0`, expected variant identifier")},
      {admin("81" + s("operation") + "ce00000001"), err("invalid type: integer `1`, expected variant identifier")},
      {admin(s("assign")), err("invalid type: string \"assign\", expected internally tagged enum PlacementAdminOp")},
      // Refusals of the fields beside the tag.
      {admin("81" + s("operation") + s("assign")), err("missing field `tenant`")},
      {admin("84" + s("operation") + s("assign") + s("tenant") + s("t") + s("group") + "02" + s("note") + s("x")),
       err("unknown field `note`, expected `tenant` or `group`")},
      {admin("82" + s("operation") + s("abort_move") + "01" + s("m1")),
       err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {admin("92" + s("assign") + s("t")), err("invalid length 1, expected struct variant PlacementAdminOp::Assign with 2 elements")},
      {admin("93" + s("abort_move") + s("m1") + s("m2")), err("invalid length 2, expected 1 element in sequence")},
      {admin("96" + s("move") + s("t") + "010203" "04"), err("invalid length 5, expected 4 elements in sequence")},
      {admin("92" + s("move") + s("t")), err("invalid length 1, expected struct variant PlacementAdminOp::Move with 4 elements")},
      {method_body("PlacementAdmin", "80"), err("missing field `op`")},
      {method_body("PlacementAdmin", "82" + s("op") + "92" + s("abort_move") + s("m") + s("op") + "c0"),
       err("duplicate field `op`")},
      {method_body("PlacementAdmin", "91c0"), err("invalid type: sequence, expected struct variant Method::PlacementAdmin")},
  });
}

}  // namespace
