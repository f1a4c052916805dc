// The user and access families of the identity directory, read as the family
// reader receives them (the operation map without "family", or the sequence
// after the family) and written back: the payload records, the plain
// enumerations, the "op" tag split and the `request` body.
#include <gtest/gtest.h>

#include <string>

#include "codec/schema.hpp"
#include "protocol/identity/identity.hpp"
#include "roundtrip.hpp"

namespace {

using ov::test::Case;
using ov::test::Entries;
using ov::test::a;
using ov::test::b;
using ov::test::check;
using ov::test::err;
using ov::test::m;
using ov::test::s;
namespace id = ov::protocol::identity;

// {"op": name, "request": payload} and its canonical form.
std::string op(const std::string& name, const std::string& payload) { return m({s("op"), s(name), s("request"), payload}); }

// An ObjectRef naming p1, used as the payload of the get, unlock and resolve operations below.
const std::string kRef = m({s("id"), s("p1")});

// ---- user records

// `ann`, a human, every other field left out, as written back.
const std::string kAnnOut = m({s("username"), s("ann"), s("kind"), s("human"), s("roles"), "90", s("groups"), "90",
                               s("password"), "a0", s("must_change"), "c2"});
// A user with every field set and roles out of order. Groups has a single member, so roles is the
// only field that changes when written.
const Entries kFullUser{{{"username", s("ann")}, {"kind", s("service")}, {"principal_id", s("p1")},
                         {"display_name", s("Ann")}, {"email", s("a@x")}, {"roles", a({s("ops"), s("admin")})},
                         {"groups", a({s("g")})}, {"password", s("pw")}, {"must_change", "c3"}}};
// The written form is kFullUser with its roles sorted and every other field as given.
const std::string kFullUserOut =
    kFullUser.with("roles", a({s("admin"), s("ops")})).map();
// The nine create fields in declaration order, quoted by the unknown-field refusal; they match
// index keys 00 to 08.
const std::string kCreateFields =
    "one of `username`, `kind`, `principal_id`, `display_name`, `email`, `roles`, `groups`, `password`, `must_change`";

// Only username and kind are needed. Absent lists become empty (90), an absent password is written
// as the empty text (a0), and must_change is written as false. In the last case the empty texts
// given for principal_id, display_name and email are kept, so nil drops those fields but an empty
// text does not.
TEST(IdentityUserRecords, CreateUserForms) {
  check(id::t_create_user_request, {
      {m({s("username"), s("ann"), s("kind"), s("human")}), kAnnOut},
      {a({s("ann"), s("human")}), kAnnOut},
      {kFullUser.map(), kFullUserOut},
      {kFullUser.seq(), kFullUserOut},
      {kFullUser.reversed().map(), kFullUserOut},
      // optional texts given as nil are absent; an empty password is an absent one
      {m({s("username"), s("ann"), s("kind"), s("human"), s("email"), "c0", s("principal_id"), "c0",
          s("password"), "a0"}),
       kAnnOut},
      // keys by index and as bin; names as bin texts
      {m({"00", b("ann"), "01", s("human"), b("must_change"), "c2"}), kAnnOut},
      // the repeated role collapses, members in byte order (a prefix first)
      {m({s("username"), s("ann"), s("kind"), s("human"), s("roles"), a({s("ops"), s("admin"), s("ops"), s("op")})}),
       m({s("username"), s("ann"), s("kind"), s("human"), s("roles"), a({s("admin"), s("op"), s("ops")}), s("groups"),
          "90", s("password"), "a0", s("must_change"), "c2"})},
      // empty texts everywhere
      {a({"a0", s("service"), "a0", "a0", "a0"}),
       m({s("username"), "a0", s("kind"), s("service"), s("principal_id"), "a0", s("display_name"), "a0", s("email"),
          "a0", s("roles"), "90", s("groups"), "90", s("password"), "a0", s("must_change"), "c2"})},
  });
}

// A nil password is refused as "unit value", although nil email and principal_id are accepted, so
// a password may be empty but never nil. The overlong sequence is built by hand: a 9a header for
// ten elements, the nine values, then nil. A byte-array username (c4026180) is refused, although
// b("ann") passes in the forms test.
TEST(IdentityUserRecords, CreateUserRefusals) {
  const Entries ann{{{"username", s("ann")}, {"kind", s("human")}}};
  check(id::t_create_user_request, {
      {m({}), err("missing field `username`")},
      {m({s("kind"), s("human")}), err("missing field `username`")},
      {m({s("username"), s("ann")}), err("missing field `kind`")},
      {a({}), err("invalid length 0, expected struct CreateUserRequest with 9 elements")},
      {a({s("ann")}), err("invalid length 1, expected struct CreateUserRequest with 9 elements")},
      {"9a" + kFullUser.values(9) + "c0", err("invalid length 10, expected 9 elements in sequence")},
      {s("ann"), err("invalid type: string \"ann\", expected struct CreateUserRequest")},
      {ann.with("note", "01").map(), err("unknown field `note`, expected " + kCreateFields)},
      {m({"09", "c0"}), err("invalid value: integer `9`, expected field index 0 <= i < 9")},
      {m({"d000", "c0"}), err("invalid type: integer `0`, expected field identifier")},
      {m({s("username"), s("ann"), "00", s("bob")}), err("duplicate field `username`")},
      {ann.with("roles", "c0").map(), err("invalid type: unit value, expected a sequence")},
      {ann.with("groups", s("g")).map(), err("invalid type: string \"g\", expected a sequence")},
      {ann.with("roles", a({s("admin"), "05"})).map(), err("invalid type: integer `5`, expected a string")},
      {ann.with("must_change", "c0").map(), err("invalid type: unit value, expected a boolean")},
      {ann.with("must_change", "01").map(), err("invalid type: integer `1`, expected a boolean")},
      {ann.with("email", "01").map(), err("invalid type: integer `1`, expected a string")},
      {ann.with("username", "c4026180").map(), err("invalid value: byte array, expected a string")},
      // the password is refused by its kind, never by its content
      {ann.with("password", "c0").map(), err("invalid type: unit value, expected a string")},
      {ann.with("password", "cd3039").map(), err("invalid type: an integer, expected a string")},
      {ann.with("password", a({s("hunter2")})).map(), err("invalid type: sequence, expected a string")},
      {ann.with("password", "c40180").map(), err("invalid value: byte array, expected a string")},
  });
}

// dc2710 opens an array of 10000 entries. The roles arrive from r109999 down to r100000 and must
// come back ascending. Every name has the same length, so byte order matches numeric order, and
// with 10000 distinct names nothing is dropped.
TEST(IdentityUserRecords, TenThousandRoles) {
  std::string roles = "dc2710", sorted = "dc2710";
  // The roles are built in descending order so that every element must move when sorted.
  for (int k = 9999; k >= 0; --k) roles += s("r" + std::to_string(100000 + k));
  for (int k = 0; k < 10000; ++k) sorted += s("r" + std::to_string(100000 + k));
  check(id::t_create_user_request, {
      {m({s("username"), s("ann"), s("kind"), s("human"), s("roles"), roles}),
       m({s("username"), s("ann"), s("kind"), s("human"), s("roles"), sorted, s("groups"), "90", s("password"), "a0",
          s("must_change"), "c2"})},
  });
}

// A plain variant may be a string or a one-key map whose value is nil or an empty map. The key may
// be the name, a byte array, or index 00 for human. A byte array as the whole value is refused, as
// are a non-unit payload, a map with zero or two keys, and a name in a different case.
TEST(IdentityUserRecords, PrincipalKindAndStatus) {
  const std::string human = s("human");
  check(id::t_principal_kind, {
      {human, human},
      {m({s("human"), "c0"}), human},
      {m({s("human"), "80"}), human},
      {m({"00", "c0"}), human},
      {m({b("service"), "c0"}), s("service")},
      {"00", err("invalid type: integer `0`, expected string or map")},
      {b("human"), err("invalid type: byte array, expected string or map")},
      {"c0", err("invalid type: unit value, expected string or map")},
      {m({s("human"), "01"}), err("invalid type: integer `1`, expected unit")},
      {m({}), err("invalid value: map, expected map with a single key")},
      {m({s("human"), "c0", s("service"), "c0"}), err("invalid value: map, expected map with a single key")},
      {m({"02", "c0"}), err("invalid value: integer `2`, expected variant index 0 <= i < 2")},
      {m({"c3", "c0"}), err("invalid type: boolean `true`, expected variant identifier")},
      {s("Human"), err("unknown variant `Human`, expected `human` or `service`")},
  });
  // There are five statuses, and index 04 reads as deprovisioned, so 05 is out of range. "locked"
  // is not one of them.
  check(id::t_user_status, {
      {m({"04", "c0"}), s("deprovisioned")},
      {s("pending_verification"), s("pending_verification")},
      {s("locked"), err("unknown variant `locked`, expected one of `active`, `disabled`, `pending_reset`, "
                        "`pending_verification`, `deprovisioned`")},
      {m({"05", "c0"}), err("invalid value: integer `5`, expected variant index 0 <= i < 5")},
  });
}

// Only principal_id is needed, and nil counts as absent. The written form orders the fields
// principal_id, username, display_name, email whatever the input order. The three-element sequence
// with nil second entry sets display_name alone.
TEST(IdentityUserRecords, UpdateAndStatusChange) {
  const std::string p1 = m({s("principal_id"), s("p1")});
  check(id::t_user_update, {
      {p1, p1},
      {m({s("principal_id"), s("p1"), s("email"), "c0"}), p1},
      {a({s("p1"), "c0", s("Ann")}), m({s("principal_id"), s("p1"), s("display_name"), s("Ann")})},
      {m({s("email"), s("e"), s("username"), s("u"), s("principal_id"), s("p1")}),
       m({s("principal_id"), s("p1"), s("username"), s("u"), s("email"), s("e")})},
      {m({s("principal_id"), s("p1"), s("note"), s("x")}),
       err("unknown field `note`, expected one of `principal_id`, `username`, `display_name`, `email`")},
      {m({s("username"), s("u")}), err("missing field `principal_id`")},
      {a({}), err("invalid length 0, expected struct UserUpdate with 4 elements")},
      {a({s("p1"), "c0", "c0", "c0", "c0"}), err("invalid length 5, expected 4 elements in sequence")},
      {m({"04", "c0"}), err("invalid value: integer `4`, expected field index 0 <= i < 4")},
  });
  // Both fields are required, and a sequence must hold exactly two. The status {00: {}} reads as
  // index 0, active.
  const std::string active = m({s("principal_id"), s("p1"), s("status"), s("active")});
  check(id::t_user_status_change, {
      {active, active},
      {a({s("p1"), m({"00", "80"})}), active},
      {a({s("p1"), s("pending_verification")}),
       m({s("principal_id"), s("p1"), s("status"), "b4" + ov::test::compact_hex(ov::codec::testing::H(
                                                            "70656e64696e675f766572696669636174696f6e"))})},
      {m({s("status"), s("active")}), err("missing field `principal_id`")},
      {m({s("principal_id"), s("p1")}), err("missing field `status`")},
      {a({s("p1")}), err("invalid length 1, expected struct UserStatusChange with 2 elements")},
      {a({s("p1"), s("active"), "c0"}), err("invalid length 3, expected 2 elements in sequence")},
      {m({s("principal_id"), s("p1"), s("status"), s("locked")}),
       err("unknown variant `locked`, expected one of `active`, `disabled`, `pending_reset`, "
           "`pending_verification`, `deprovisioned`")},
  });
}

// ---- the user family

const std::string kUserOps = "one of `create`, `update`, `set_status`, `unlock`, `get`, `list`, `resolve`";

// A user operation is a map of `op` and `request` in either order, or a two-element sequence of
// name and payload. The op may be an index (04 is get, the fifth name), and keys may be byte
// arrays or, for request, 00. Each payload goes through its own record reader, so create and
// set_status come back in canonical form.
TEST(IdentityUserOp, OperationsAndPayloads) {
  // The written get is compared against exact bytes first, then used as the expected form for the
  // sequence and index inputs.
  const std::string get = op("get", kRef);
  check(id::t_user_op, {
      // the payload-carrying example: 82 a2 "op" a3 "get" a7 "request" 81 a2 "id" a2 "p1"
      {get, "82a26f70a3676574a77265717565737481a26964a27031"},
      {a({s("get"), a({s("p1")})}), get},
      {a({"04", a({s("p1")})}), get},
      {m({s("request"), kRef, s("op"), s("unlock")}), op("unlock", kRef)},
      {m({b("op"), b("resolve"), "00", kRef}), op("resolve", kRef)},
      {op("create", m({s("username"), s("ann"), s("kind"), s("human")})), op("create", kAnnOut)},
      {a({s("create"), a({s("ann"), s("human")})}), op("create", kAnnOut)},
      {op("update", m({s("principal_id"), s("p1")})), op("update", m({s("principal_id"), s("p1")}))},
      {a({s("set_status"), a({s("p1"), s("disabled")})}),
       op("set_status", m({s("principal_id"), s("p1"), s("status"), s("disabled")}))},
      // `after` left out; `limit` 50 in the smallest form
      {op("list", m({s("limit"), "cd0032"})), "82a26f70a46c697374a772657175657374" "81a56c696d697432"},
      {op("list", m({s("after"), s("p9"), s("limit"), "00"})), op("list", m({s("after"), s("p9"), s("limit"), "00"}))},
  });
}

// The tag accepts only a name, or an index below 7. The payload struct knows only `request`, so an
// extra key or index 01 is refused. A sequence holding just the name lacks a payload and fails for
// each operation that carries one, and list's payload still needs `limit`.
TEST(IdentityUserOp, Refusals) {
  check(id::t_user_op, {
      {s("get"), err("invalid type: string \"get\", expected internally tagged enum UserOp")},
      {m({s("request"), kRef}), err("missing field `op`")},
      {a({}), err("missing field `op`")},
      {m({s("op"), s("get"), s("op"), s("zz")}), err("duplicate field `op`")},
      {m({s("op"), s("Get"), s("request"), kRef}), err("unknown variant `Get`, expected " + kUserOps)},
      {m({s("op"), "07", s("request"), kRef}), err("invalid value: integer `7`, expected variant index 0 <= i < 7")},
      {m({s("op"), "c3"}), err("invalid type: boolean `true`, expected variant identifier")},
      {m({s("op"), s("get")}), err("missing field `request`")},
      {m({s("op"), s("get"), s("request"), kRef, s("note"), s("x")}), err("unknown field `note`, expected `request`")},
      {m({s("op"), s("get"), "01", kRef}), err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {m({s("op"), s("get"), s("request"), kRef, "00", kRef}), err("duplicate field `request`")},
      {a({s("resolve")}), err("invalid length 0, expected struct variant UserOp::Resolve with 1 element")},
      {a({s("create")}), err("invalid length 0, expected struct variant UserOp::Create with 1 element")},
      {a({s("resolve"), kRef, kRef}), err("invalid length 2, expected 1 element in sequence")},
      {op("get", s("p1")), err("invalid type: string \"p1\", expected struct ObjectRef")},
      {op("list", m({})), err("missing field `limit`")},
      {op("create", m({})), err("missing field `username`")},
  });
}

// ---- access records

const Entries kGroup{{{"group_id", s("g1")}, {"name", s("Ops")}, {"roles", a({s("writer"), s("admin"), s("writer")})},
                      {"mfa_required", "c3"}}};
// kGroup's roles (writer, admin, writer) are written sorted with the repeat dropped.
const std::string kGroupOut = kGroup.with("roles", a({s("admin"), s("writer")})).map();
// A group with only its required fields, showing the defaults: roles empty and mfa_required false.
const std::string kOpsOut = m({s("group_id"), s("g1"), s("name"), s("Ops"), s("roles"), "90", s("mfa_required"), "c2"});

// group_id and name are required, while roles and mfa_required are optional. Sequences of two to
// four elements pass and one element fails. Empty texts are kept as given.
TEST(IdentityAccessRecords, GroupUpsert) {
  check(id::t_group_upsert, {
      {kGroup.map(), kGroupOut},
      {kGroup.seq(), kGroupOut},
      {kGroup.reversed().map(), kGroupOut},
      {a({s("g1"), s("Ops")}), kOpsOut},
      {a({s("g1"), s("Ops"), "90"}), kOpsOut},
      {m({s("group_id"), s("g1"), s("name"), s("Ops")}), kOpsOut},
      {m({s("group_id"), "a0", s("name"), "a0"}),
       m({s("group_id"), "a0", s("name"), "a0", s("roles"), "90", s("mfa_required"), "c2"})},
      {m({s("name"), s("Ops")}), err("missing field `group_id`")},
      {m({}), err("missing field `group_id`")},
      {m({s("group_id"), s("g1")}), err("missing field `name`")},
      {m({s("group_id"), s("g1"), s("members"), "90"}),
       err("unknown field `members`, expected one of `group_id`, `name`, `roles`, `mfa_required`")},
      {kGroup.with("roles", s("admin")).map(), err("invalid type: string \"admin\", expected a sequence")},
      {kGroup.with("roles", "c0").map(), err("invalid type: unit value, expected a sequence")},
      {kGroup.with("roles", a({s("admin"), "07"})).map(), err("invalid type: integer `7`, expected a string")},
      {kGroup.with("mfa_required", "c0").map(), err("invalid type: unit value, expected a boolean")},
      {kGroup.with("mfa_required", "01").map(), err("invalid type: integer `1`, expected a boolean")},
      {a({s("g1")}), err("invalid length 1, expected struct GroupUpsert with 4 elements")},
      {"95" + kGroup.values(4) + "c0", err("invalid length 5, expected 4 elements in sequence")},
      {m({"04", "c0"}), err("invalid value: integer `4`, expected field index 0 <= i < 4")},
      {s("g1"), err("invalid type: string \"g1\", expected struct GroupUpsert")},
  });
}

// The membership `change` given as {00: nil} reads as add. Fields are written group_id,
// principal_id, change whatever the input order, and a sequence must hold exactly three.
TEST(IdentityAccessRecords, ChangeRecords) {
  const std::string membership = m({s("group_id"), s("g1"), s("principal_id"), s("p1"), s("change"), s("add")});
  const std::string user_role = m({s("principal_id"), s("p1"), s("role_id"), s("r1"), s("change"), s("add")});
  // the same texts land in different fields
  check(id::t_group_membership_change, {
      {a({s("g1"), s("p1"), s("add")}), membership},
      {m({s("change"), m({"00", "c0"}), s("principal_id"), s("p1"), s("group_id"), s("g1")}), membership},
      {m({s("group_id"), s("g1"), s("principal_id"), s("p1")}), err("missing field `change`")},
      {a({s("g1"), s("p1")}), err("invalid length 2, expected struct GroupMembershipChange with 3 elements")},
      {a({s("g1"), s("p1"), s("add"), "c0"}), err("invalid length 4, expected 3 elements in sequence")},
      {m({"03", "c0"}), err("invalid value: integer `3`, expected field index 0 <= i < 3")},
      {m({s("role_id"), s("r1")}), err("unknown field `role_id`, expected one of `group_id`, `principal_id`, `change`")},
  });
  // Empty texts and the remove variant pass through. A byte-array principal is accepted, but the
  // c4026180 role is refused.
  check(id::t_user_role_change, {
      {a({s("p1"), s("r1"), s("add")}), user_role},
      {a({"a0", "a0", s("remove")}), m({s("principal_id"), "a0", s("role_id"), "a0", s("change"), s("remove")})},
      {a({s("p1"), s("r1")}), err("invalid length 2, expected struct UserRoleChange with 3 elements")},
      {m({s("principal_id"), b("p1"), s("role_id"), "c4026180"}), err("invalid value: byte array, expected a string")},
  });
  // add and remove are indices 00 and 01, so 02 is out of range. A float key is refused even when
  // it is 1.0.
  check(id::t_change_kind, {
      {s("add"), s("add")},
      {m({s("add"), "c0"}), s("add")},
      {m({s("remove"), "80"}), s("remove")},
      {m({"00", "c0"}), s("add")},
      {m({"01", "c0"}), s("remove")},
      {m({b("remove"), "c0"}), s("remove")},
      {s("Add"), err("unknown variant `Add`, expected `add` or `remove`")},
      {m({s("add"), "01"}), err("invalid type: integer `1`, expected unit")},
      {m({}), err("invalid value: map, expected map with a single key")},
      {m({s("add"), "c0", s("remove"), "c0"}), err("invalid value: map, expected map with a single key")},
      {"00", err("invalid type: integer `0`, expected string or map")},
      {b("add"), err("invalid type: byte array, expected string or map")},
      {m({"02", "c0"}), err("invalid value: integer `2`, expected variant index 0 <= i < 2")},
      {m({"cb3ff0000000000000", "c0"}),
       err("invalid type: floating point `1.0`, expected variant identifier")},
  });
}

// ---- the access family

const std::string kAccessOps =
    "one of `upsert_role`, `remove_role`, `upsert_group`, `remove_group`, `change_membership`, "
    "`change_user_role`, `list_roles`, `list_groups`";

// list_roles carries no payload and is written as a one-key map holding only `op`. A `request` or
// unknown key given with it is ignored. Index 06 is list_roles, 07 is list_groups, and 04 is
// change_membership. upsert_role sorts and dedups its scopes, fills graph_grants with an empty
// list, and leaves the description out; the sequence [r1, R] is enough.
TEST(IdentityAccessOp, OperationsAndPayloads) {
  const std::string list_roles = m({s("op"), s("list_roles")});
  // The canonical role built from only an id and a name, with empty scopes and graph_grants.
  const std::string role = m({s("role_id"), s("r1"), s("name"), s("R"), s("scopes"), "90", s("graph_grants"), "90"});
  const std::string remove_role = op("remove_role", m({s("id"), s("r1")}));
  check(id::t_access_op, {
      {list_roles, "81a26f70aa6c6973745f726f6c6573"},
      {m({s("op"), s("list_roles"), s("request"), m({s("x"), "01"}), s("extra"), "01"}), list_roles},
      {a({s("list_roles")}), list_roles},
      {a({"06"}), list_roles},
      {a({"07"}), m({s("op"), s("list_groups")})},
      {m({s("request"), m({s("id"), s("r1")}), s("op"), s("remove_role")}), remove_role},
      {m({s("op"), s("remove_group"), "00", m({s("id"), s("g1")})}), op("remove_group", m({s("id"), s("g1")}))},
      {a({s("upsert_group"), a({s("g1"), s("Ops")})}), op("upsert_group", kOpsOut)},
      {m({s("op"), "04", s("request"), a({s("g1"), s("p1"), s("add")})}),
       op("change_membership", m({s("group_id"), s("g1"), s("principal_id"), s("p1"), s("change"), s("add")}))},
      {a({s("change_user_role"), a({s("p1"), s("r1"), s("remove")})}),
       op("change_user_role", m({s("principal_id"), s("p1"), s("role_id"), s("r1"), s("change"), s("remove")}))},
      // the role definition of access control, its description left out
      {op("upsert_role", m({s("role_id"), s("r1"), s("name"), s("R"), s("scopes"), a({s("b"), s("a"), s("b")})})),
       op("upsert_role", m({s("role_id"), s("r1"), s("name"), s("R"), s("scopes"), a({s("a"), s("b")}),
                            s("graph_grants"), "90"}))},
      {a({s("upsert_role"), a({s("r1"), s("R")})}), op("upsert_role", role)},
  });
}

// Unlike list_roles, list_groups in sequence form must stand alone (0 elements after the name),
// and remove_group refuses a key beside `request`. A one-element upsert_role sequence fails, while
// the two-element one passes above. A nil remove_role payload is refused.
TEST(IdentityAccessOp, Refusals) {
  const std::string r = m({s("id"), s("g1")});
  check(id::t_access_op, {
      {"c0", err("invalid type: unit value, expected internally tagged enum AccessOp")},
      {a({s("list_groups"), "01"}), err("invalid length 1, expected 0 elements in sequence")},
      {m({s("op"), s("remove_group")}), err("missing field `request`")},
      {m({s("op"), s("remove_group"), s("request"), r, s("note"), s("x")}),
       err("unknown field `note`, expected `request`")},
      {m({s("op"), s("remove_group"), s("op"), "c0", s("request"), r}), err("duplicate field `op`")},
      {m({s("request"), r}), err("missing field `op`")},
      {a({}), err("missing field `op`")},
      {m({s("op"), "08"}), err("invalid value: integer `8`, expected variant index 0 <= i < 8")},
      {m({s("op"), s("UpsertRole")}), err("unknown variant `UpsertRole`, expected " + kAccessOps)},
      {m({s("op"), s("remove_group"), "01", r}), err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {a({s("upsert_group")}), err("invalid length 0, expected struct variant AccessOp::UpsertGroup with 1 element")},
      {a({s("change_user_role")}),
       err("invalid length 0, expected struct variant AccessOp::ChangeUserRole with 1 element")},
      {a({s("upsert_group"), kOpsOut, r}), err("invalid length 2, expected 1 element in sequence")},
      {op("upsert_role", a({s("r1")})), err("invalid length 1, expected struct RoleUpsert with 5 elements")},
      {op("remove_role", "c0"), err("invalid type: unit value, expected struct ObjectRef")},
  });
}

}  // namespace
