// The work-item request records: claim capabilities, the metadata
// compare-and-set with its lease fence, work offers and resource requirements,
// read from their map and sequence forms and written back canonically.
#include <gtest/gtest.h>

#include <string>

#include "protocol/work/work.hpp"
#include "roundtrip.hpp"

namespace {

namespace wk = ov::protocol::work;
using ov::codec::K;
using ov::codec::Type;
using ov::test::a;
using ov::test::b;
using ov::test::Case;
using ov::test::check;
using ov::test::err;
using ov::test::m;
using ov::test::s;

// Each Type pairs K::Record with one work-protocol record descriptor, which is the form check
// takes for reading and writing that record.
constexpr Type t_mint{.k = K::Record, .rec = &wk::kWorkItemClaimCapabilityMintRequest};
constexpr Type t_verify{.k = K::Record, .rec = &wk::kWorkItemClaimCapabilityVerifyRequest};
constexpr Type t_cas{.k = K::Record, .rec = &wk::kCasWorkItemMetadataRequest};
constexpr Type t_offer{.k = K::Record, .rec = &wk::kWorkOffer};
constexpr Type t_put{.k = K::Record, .rec = &wk::kWorkOfferPutRequest};

// The text "1" is the only schema_version the records accept, and the integer 1 is refused in its
// place. kOne is spliced wherever a version is needed.
const std::string kOne = s("1");

// Builds a verify request in map form with the given capability encoding inserted as it stands, so
// each verify case differs only in how the capability bytes are sent.
std::string verify(const std::string& cap) {
  return m({s("schema_version"), kOne, s("work_item_id"), s("w1"), s("capability"), cap});
}

// The mint request holds only the version and the item id. The verify request adds capability
// bytes, which may arrive as bin, text or an array of integers and are always written as bin.
TEST(WorkClaimCapability, MintAndVerify) {
  // 256 bytes of 0x61 written as hex text. That is one more than bin 8 (0xc4) can count, so the
  // written form must use the bin 16 header 0xc5 0x01 0x00.
  std::string kA256;
  for (int k = 0; k < 256; ++k) kA256 += "61";
  // The canonical mint request: a two-entry map in declaration order, which every accepted mint
  // input must write back to.
  const std::string mint = m({s("schema_version"), kOne, s("work_item_id"), s("w1")});
  const std::string three = b("abc");  // c4 03 and the bytes
  // Both a two-element array and a map keyed by field indices read. In the index map, key 1 holds
  // "w1" and key 0 holds the version as the one-entry map {"1": nil}. The version is an enum
  // variant, so it is read from a string or a single-key map only. A capability key is unknown to
  // mint, and index 2 is past the two fields.
  check(t_mint, {
      {mint, mint},
      {a({kOne, s("w1")}), mint},
      {m({"01", s("w1"), "00", m({kOne, "c0"})}), mint},
      {m({s("schema_version"), "01", s("work_item_id"), s("w1")}), err("invalid type: integer `1`, expected string or map")},
      {m({s("schema_version"), s("2"), s("work_item_id"), s("w1")}), err("unknown variant `2`, expected `1`")},
      {m({s("schema_version"), kOne, s("capability"), "c400"}),
       err("unknown field `capability`, expected `schema_version` or `work_item_id`")},
      {m({"02", s("w1")}), err("invalid value: integer `2`, expected field index 0 <= i < 2")},
  });
  // "c400" (empty bin) is kept, and text "abc" comes back as bin. "93010203" is an array of 1, 2,
  // 3, written as "c403010203". 256 (0xcd 0x01 0x00) in the array is refused as a u8. A str 16 of
  // 256 bytes becomes bin 16. A two-element array is short, and a four-element one is long; each
  // has its own message.
  check(t_verify, {
      {verify("c400"), verify("c400")},
      {verify(s("abc")), verify(three)},
      {verify("93010203"), verify("c403010203")},
      {verify("91cd0100"), err("invalid value: integer `256`, expected u8")},
      {verify("c0"), err("invalid type: unit value, expected byte array")},
      // 256 bytes take the 16-bit bin length.
      {verify("da0100" + kA256), verify("c50100" + kA256)},
      {m({s("work_item_id"), s("w1")}), err("missing field `schema_version`")},
      {m({s("schema_version"), kOne, s("work_item_id"), s("w1")}), err("missing field `capability`")},
      {a({kOne, s("w1")}), err("invalid length 2, expected struct WorkItemClaimCapabilityVerifyRequest with 3 elements")},
      {a({kOne, s("w1"), "c400", "c0"}), err("invalid length 4, expected 3 elements in sequence")},
      {"c0", err("invalid type: unit value, expected struct WorkItemClaimCapabilityVerifyRequest")},
  });
}

// The lease fence in map form, with epoch 1 and token 2. The CAS cases also send it as the array
// ["wk", 1, 2], which writes back to this map.
std::string fence() { return m({s("worker_ref"), s("wk"), s("lease_epoch"), "01", s("fencing_token"), "02"}); }

// The twelve CAS fields in declaration order. Judging by the cases, map() writes them as a map and
// seq() as an array, and values(n) gives the first n values bare. with() replaces a value or
// appends an unknown key, and without() drops a key.
ov::test::Entries cas() {
  // expected_prio_bucket is -1 as negative fixint 0xff, and now_ms is 1000 as uint 16 0xcd 0x03
  // 0xe8. set_metadata_msgpack is already canonical: an array of the four bytes 0x81 0xa1 0x61
  // 0x01, each sent as uint 8 0xcc.
  return {{{"schema_version", kOne}, {"tenant_ref", s("t")}, {"work_item_id", s("w")},
           {"expected_lease", fence()}, {"expected_status", a({s("queued")})},
           {"expected_checkpoint_id", "c0"}, {"set_checkpoint_id", s("c2")},
           {"expected_metadata_msgpack", "c0"}, {"set_metadata_msgpack", "94cc81cca16101"},
           {"expected_prio_bucket", "ff"}, {"set_prio_bucket", "c0"}, {"now_ms", "cd03e8"}}};
}

TEST(WorkCasMetadata, RequestAndFence) {
  // The canonical CAS map. Every input in the first group, whatever its form, must write back to
  // exactly this.
  const std::string written = cas().map();
  // The reversed map and the array form write the same map. A bin 4 of the same metadata bytes
  // becomes the integer array, and an empty bin becomes an empty array "90". An empty status list
  // and a nil lease are kept. int8 -1 (0xd0 0xff) equals fixint -1. 2^63 as uint 64 is refused for
  // the i64 bucket. "9b" is a fixarray of 11, and "9d" is 13 with a trailing nil.
  check(t_cas, {
      {written, written},
      {cas().reversed().map(), written},
      {cas().seq(), written},
      // The metadata bytes arrive as bin, text or integers and are written as integers.
      {cas().with("set_metadata_msgpack", "c40481a16101").map(), written},
      {cas().with("expected_metadata_msgpack", "c400").map(), cas().with("expected_metadata_msgpack", "90").map()},
      {cas().with("expected_status", "90").map(), cas().with("expected_status", "90").map()},
      {cas().with("expected_lease", "c0").map(), cas().with("expected_lease", "c0").map()},
      {cas().with("expected_lease", a({s("wk"), "01", "02"})).map(), written},
      {cas().with("expected_prio_bucket", "d0ff").map(), written},
      // Nullable keys must still be present.
      {cas().without("expected_lease").map(), err("missing field `expected_lease`")},
      {cas().without("set_prio_bucket").map(), err("missing field `set_prio_bucket`")},
      {cas().with("expected_prio_bucket", "cf8000000000000000").map(),
       err("invalid value: integer `9223372036854775808`, expected i64")},
      {cas().with("now_ms", "ff").map(), err("invalid value: integer `-1`, expected u64")},
      {cas().with("schema_version", m({kOne, "c0"})).map(), written},
      {cas().with("schema_version", s("2")).map(), err("unknown variant `2`, expected `1`")},
      {cas().with("expected_lease", m({s("worker_id"), s("wk")})).map(),
       err("unknown field `worker_id`, expected one of `worker_ref`, `lease_epoch`, `fencing_token`")},
      {cas().with("expected_lease", a({s("wk")})).map(),
       err("invalid length 1, expected struct CasWorkItemMetadataLeaseFence with 3 elements")},
      {"9b" + cas().values(11), err("invalid length 11, expected struct CasWorkItemMetadataRequest with 12 elements")},
      {"9d" + cas().values(12) + "c0", err("invalid length 13, expected 12 elements in sequence")},
      {cas().with("extra", "c0").map(),
       err("unknown field `extra`, expected one of `schema_version`, `tenant_ref`, `work_item_id`, `expected_lease`, "
           "`expected_status`, `expected_checkpoint_id`, `set_checkpoint_id`, `expected_metadata_msgpack`, "
           "`set_metadata_msgpack`, `expected_prio_bucket`, `set_prio_bucket`, `now_ms`")},
  });
}

// The eleven WorkOffer fields. The four given empty lists or zero are the ones the offer test
// leaves out to show their defaults.
ov::test::Entries offer() {
  return {{{"expected_utility_micros", "01"}, {"probability_of_closure_ppm", "02"},
           {"expected_cost_microunits", "03"}, {"cost_uncertainty_ppm", "04"}, {"blast_radius", s("fleet")},
           {"reversible", "c3"}, {"required_capabilities", "90"}, {"repository_scope", "90"},
           {"cooldown_until_ms", "00"}, {"depends_on_gap_ids", "90"}, {"evidence_digests", a({s("d")})}}};
}

// In the array form, the four defaulted fields fill in. With 7 values, indexes 7 to 9 default and
// evidence_digests at index 10 is the first required one absent, hence "length 10". With 5 values,
// reversible at index 5 has no default, hence "length 5".
TEST(WorkOffer, DefaultsAndRefusals) {
  const std::string written = offer().map();
  // This omits the four defaulted fields, yet it writes the full map. So they read as empty lists
  // and a zero cooldown, and are still written out.
  const auto required = offer().without("required_capabilities").without("repository_scope")
                            .without("cooldown_until_ms").without("depends_on_gap_ids");
  // blast_radius reads as text, as a single-key map with nil or an empty-map value, or as variant
  // index 2 ("fleet", the third of local, repository, fleet). A bare integer and a non-unit value
  // are refused. A probability of 5000000 ("ce004c4b40") is kept, so only the u32 range is
  // checked: 2^32 and -1 are refused.
  check(t_offer, {
      {written, written},
      {required.map(), written},
      {offer().seq(), written},
      {offer().with("blast_radius", m({s("fleet"), "c0"})).map(), written},
      {offer().with("blast_radius", m({s("fleet"), "80"})).map(), written},
      {offer().with("blast_radius", m({"02", "c0"})).map(), written},
      {offer().with("probability_of_closure_ppm", "ce004c4b40").map(),
       offer().with("probability_of_closure_ppm", "ce004c4b40").map()},
      {offer().with("blast_radius", "02").map(), err("invalid type: integer `2`, expected string or map")},
      {offer().with("blast_radius", m({s("fleet"), "01"})).map(), err("invalid type: integer `1`, expected unit")},
      {offer().with("blast_radius", m({"03", "c0"})).map(),
       err("invalid value: integer `3`, expected variant index 0 <= i < 3")},
      {offer().with("blast_radius", s("galaxy")).map(),
       err("unknown variant `galaxy`, expected one of `local`, `repository`, `fleet`")},
      {offer().with("probability_of_closure_ppm", "cf0000000100000000").map(),
       err("invalid value: integer `4294967296`, expected u32")},
      {offer().with("probability_of_closure_ppm", "ff").map(), err("invalid value: integer `-1`, expected u32")},
      {offer().with("reversible", "01").map(), err("invalid type: integer `1`, expected a boolean")},
      {offer().with("required_capabilities", "c0").map(), err("invalid type: unit value, expected a sequence")},
      {offer().with("evidence_digests", a({"01"})).map(), err("invalid type: integer `1`, expected a string")},
      {"97" + offer().values(7), err("invalid length 10, expected struct WorkOffer with 11 elements")},
      {"95" + offer().values(5), err("invalid length 5, expected struct WorkOffer with 11 elements")},
  });
  // The put request nests the canonical offer under "offer", with expected version 7 and the
  // tenant, gap and idempotency texts.
  const std::string put = m({s("tenant"), s("t"), s("gap_id"), s("g"), s("expected_offer_version"), "07",
                             s("offer"), written, s("idempotency_key"), s("k")});
  // The five-element array and the map keyed by indices 0 to 4 both write as the named map. A
  // sixth element is refused, and tenant_id is not taken for tenant.
  check(t_put, {
      {put, put},
      {a({s("t"), s("g"), "07", written, s("k")}), put},
      {m({"00", s("t"), "01", s("g"), "02", "07", "03", written, "04", s("k")}), put},
      {a({s("t"), s("g"), "07", written, s("k"), "c0"}), err("invalid length 6, expected 5 elements in sequence")},
      {m({s("tenant_id"), s("t")}),
       err("unknown field `tenant_id`, expected one of `tenant`, `gap_id`, `expected_offer_version`, `offer`, "
           "`idempotency_key`")},
  });
}

TEST(WorkResourceRequirement, Forms) {
  // The canonical resource requirement, with amounts 1 to 4 in declaration order.
  const std::string written = m({s("cpu_weight"), "01", s("memory_mib"), "02", s("disk_mib"), "03",
                                 s("process_slots"), "04"});
  // "9401020304" is a fixarray of four read by position. Three and five elements draw different
  // length messages. Every field is required. Unknown names are refused, -1 is refused as a u64,
  // and nil is refused as the whole record.
  check(wk::t_resource_requirement, {
      {written, written},
      {"9401020304", written},
      {"93010203", err("invalid length 3, expected struct ResourceRequirement with 4 elements")},
      {"950102030405", err("invalid length 5, expected 4 elements in sequence")},
      {m({s("cpu_weight"), "01", s("memory_mib"), "02", s("process_slots"), "04"}), err("missing field `disk_mib`")},
      {m({s("cpu_weight"), "01", s("gpu"), "02"}),
       err("unknown field `gpu`, expected one of `cpu_weight`, `memory_mib`, `disk_mib`, `process_slots`")},
      {m({s("cpu_weight"), "ff"}), err("invalid value: integer `-1`, expected u64")},
      {"c0", err("invalid type: unit value, expected struct ResourceRequirement")},
  });
}

// A provenance whose model_profile and prompt_digest are nil. It is also the written form when
// those two are left out, as the mapping cases show.
std::string provenance_p() { return m({s("producer"), s("p"), s("model_profile"), "c0", s("prompt_digest"), "c0"}); }
// One claimed-task mapping around a prepared task_iris encoding. text_digest holds "not hex",
// which is accepted, so that text is not checked as a hex digest.
std::string mapping(const std::string& iris) {
  return m({s("text_digest"), s("not hex"), s("task_iris"), iris, s("provenance"), provenance_p()});
}
// An array header for n elements followed by n copies of "i", used to sit exactly on or one past a
// list bound.
std::string strings(int n) {
  // header(false, n) is the array header here: the n items that follow it are read as elements.
  std::string out = ov::test::header(false, n);
  for (int k = 0; k < n; ++k) out += s("i");
  return out;
}
// Like strings, but repeats any encoded item, so outer lists of mappings or of nils can be sized.
std::string repeated(const std::string& item, int n) {
  std::string out = ov::test::header(false, n);
  for (int k = 0; k < n; ++k) out += item;
  return out;
}

TEST(WorkClaimedTaskMapping, BoundedLists) {
  // A mapping holding exactly eight task IRIs, the per-mapping limit, so it must be kept.
  const std::string one = mapping(strings(8));
  // The canonical model_profile record. It is the expected output where the profile is given by
  // field indices, with kind as variant index 2, which writes as "tool".
  const std::string dep = m({s("component_id"), s("c"), s("kind"), s("tool"), s("definition_digest"), s("d")});
  // 32 mappings are kept. Thirty-three nils fail on the count, not on the first nil. "99" plus
  // eight zero bytes and a nil is a fixarray of 9, which exceeds 8. Provenance needs only
  // producer: the map or one-element array ["p"] fills nil for the rest, but an empty array is
  // refused.
  check(wk::t_claimed_task_mappings, {
      {a({one}), a({one})},
      {repeated(one, 32), repeated(one, 32)},
      // The count is refused before any element is read.
      {repeated("c0", 33), err("collection exceeds 32 items")},
      {a({mapping("99" + std::string(16, '0') + "c0")}), err("collection exceeds 8 items")},
      {a({mapping(s("i"))}), err("invalid type: string \"i\", expected an array containing at most 8 items")},
      {s("x"), err("invalid type: string \"x\", expected an array containing at most 32 items")},
      {a({m({s("text_digest"), s("not hex"), s("task_iris"), "90", s("provenance"), m({s("producer"), s("p")})})}),
       a({mapping("90")})},
      {a({m({s("text_digest"), s("not hex"), s("task_iris"), "90", s("provenance"), a({s("p")})})}), a({mapping("90")})},
      {a({m({s("text_digest"), s("t"), s("task_iris"), "90", s("provenance"), "90"})}),
       err("invalid length 0, expected struct ClaimProvenance with 3 elements")},
      {a({a({s("t"), "90", m({s("producer"), s("p"), s("model_profile"), m({"00", s("c"), "01", m({"02", "c0"}), "02", s("d")}), s("prompt_digest"), s("x")})})}),
       a({m({s("text_digest"), s("t"), s("task_iris"), "90", s("provenance"),
             m({s("producer"), s("p"), s("model_profile"), dep, s("prompt_digest"), s("x")})})})},
      {a({m({s("text_digest"), s("t"), s("confidence"), "01"})}),
       err("unknown field `confidence`, expected one of `text_digest`, `task_iris`, `provenance`")},
  });
}

TEST(WorkTopologyAdmission, AuthorityAndAxioms) {
  // Builds a full TopologyAdmission map with all six fields, splicing in the given authority and
  // axioms encodings.
  const auto entries = [](const std::string& authority, const std::string& axioms) {
    return m({s("task_class"), s("a"), s("topology_class"), s("b"), s("admit_class"), s("c"), s("source_key"), s("d"),
              s("authority"), authority, s("axioms"), axioms});
  };
  // The canonical written admission: authority "pack" and an empty axioms list.
  const std::string pack = entries(s("pack"), "90");
  // This leaves axioms out and writes as pack, so axioms default to an empty list that is still
  // written.
  const std::string base = m({s("task_class"), s("a"), s("topology_class"), s("b"), s("admit_class"), s("c"),
                              s("source_key"), s("d"), s("authority"), s("pack")});
  // "pack" reads as text, as a single-key map with nil or an empty-map value, or as index 1. A
  // five-element array fills the axioms. Sixteen axioms pass, seventeen fail, and nil is refused.
  // A four-element array fails because authority has no default. The outer list stops at 64
  // entries.
  check(wk::t_topology_admissions, {
      {a({base}), a({pack})},
      {a({entries(m({s("pack"), "c0"}), "90")}), a({pack})},
      {a({entries(m({s("pack"), "80"}), "90")}), a({pack})},
      {a({entries(m({"01", "c0"}), "90")}), a({pack})},
      {a({a({s("a"), s("b"), s("c"), s("d"), s("pack")})}), a({pack})},
      {a({entries(s("admin"), strings(16))}), a({entries(s("admin"), strings(16))})},
      {a({entries(s("admin"), strings(17))}), err("collection exceeds 16 items")},
      {a({entries(s("pack"), "c0")}), err("invalid type: unit value, expected an array containing at most 16 items")},
      {a({entries(s("owner"), "90")}), err("unknown variant `owner`, expected `admin` or `pack`")},
      {a({m({s("task_class"), s("a"), s("topology_class"), s("b"), s("admit_class"), s("c"), s("source_key"), s("d")})}),
       err("missing field `authority`")},
      {a({a({s("a"), s("b"), s("c"), s("d")})}), err("invalid length 4, expected struct TopologyAdmission with 6 elements")},
      {repeated("c0", 65), err("collection exceeds 64 items")},
  });
}

}  // namespace
