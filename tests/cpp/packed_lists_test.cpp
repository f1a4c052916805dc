// Lists of numbers and texts read straight from their packed bytes give exactly
// what the general reader gives on the same elements: the same canonical bytes,
// and for a list holding a bad element the same refusal naming the same element.
// Each case reads one input twice, once packed and once unpacked (the general
// path), for every element kind, with and without write-through and the
// byte-stream rules.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "codec/codec.hpp"
#include "codec_test_support.hpp"

namespace ov::codec {
namespace {

using namespace ov::codec::testing;

// `input` read as `t`, from the packed list or from its unpacked elements.
Outcome read_list(const Type& t, std::string_view input, bool packed, bool through, bool stream) {
  return run(t, input, [&](Value& v, Ctx& c) {
    EXPECT_TRUE(v.packed) << hex(input);
    if (!packed) ov::mp::unpack(v);
    c.write_through = through;
    c.stream = stream;
  });
}

// Both roads agree on `input` under every combination of the context flags;
// returns the outcome.
Outcome same_both_ways(const Type& t, const std::string& input, const std::string& what) {
  Outcome first;
  for (const bool through : {false, true})
    for (const bool stream : {false, true}) {
      const Outcome fast = read_list(t, input, true, through, stream);
      const Outcome general = read_list(t, input, false, through, stream);
      EXPECT_EQ(fast.show(), general.show())
          << what << (through ? ", written through" : "") << (stream ? ", stream rules" : "") << "\n  input: " << hex(input);
      if (!through && !stream) first = fast;
    }
  return first;
}

std::string raw(std::uint8_t marker, std::uint64_t v, unsigned width) {
  std::string out(1, static_cast<char>(marker));
  for (unsigned i = 0; i < width; ++i) out.push_back(static_cast<char>(v >> (8 * (width - 1 - i))));
  return out;
}

// Every number form at its edges, and flat values that are not numbers.
std::vector<std::string> element_forms() {
  std::vector<std::string> forms;
  for (std::uint8_t m : {0x00, 0x01, 0x7f, 0xe0, 0xff}) forms.push_back(std::string(1, static_cast<char>(m)));
  for (std::uint64_t v : {0ull, 0x7full, 0x80ull, 0xffull}) forms.push_back(raw(0xcc, v, 1));
  for (std::uint64_t v : {0ull, 0xffull, 0x100ull, 0x7fffull, 0x8000ull, 0xffffull}) forms.push_back(raw(0xcd, v, 2));
  for (std::uint64_t v : {0ull, 0x10000ull, 0x7fffffffull, 0x80000000ull, 0xffffffffull}) forms.push_back(raw(0xce, v, 4));
  for (std::uint64_t v : {0ull, 0x100000000ull, 0x7fffffffffffffffull, 0x8000000000000000ull, ~0ull})
    forms.push_back(raw(0xcf, v, 8));
  for (std::uint64_t v : {0x00ull, 0x05ull, 0x7full, 0x80ull, 0xffull}) forms.push_back(raw(0xd0, v, 1));
  for (std::uint64_t v : {0x0005ull, 0x7fffull, 0x8000ull, 0xff7full, 0xffffull}) forms.push_back(raw(0xd1, v, 2));
  for (std::uint64_t v : {0x7ull, 0x7fffffffull, 0x80000000ull, 0xffff7fffull, 0xffffffffull}) forms.push_back(raw(0xd2, v, 4));
  for (std::uint64_t v : {42ull, 0x7fffffffffffffffull, 0x8000000000000000ull, 0xffffffff7fffffffull, ~0ull})
    forms.push_back(raw(0xd3, v, 8));
  for (std::uint32_t bits : {0x3fc00000u, 0x80000000u, 0x7f800000u, 0xff800000u, 0x7f800001u, 0x7fc00000u, 0xffbfffffu,
                             0x00000001u, 0x7f7fffffu})
    forms.push_back(raw(0xca, bits, 4));
  for (double d : {1.5, -0.0, 1e300, -1e300, 0x1.fffffep127, 0x1.ffffffp127, 0x1.fffffefp127, 1e-320, 3.4028235677973366e38,
                   std::numeric_limits<double>::infinity(), 16777217.0, 0.1})
    forms.push_back(raw(0xcb, std::bit_cast<std::uint64_t>(d), 8));
  for (std::uint64_t bits : {0x7ff0000000000001ull, 0x7ff8000000000000ull, 0xfff0000020000000ull, 0x7ff00000000fffffull})
    forms.push_back(raw(0xcb, bits, 8));
  for (const char* other : {"c0", "c2", "c3", "a1 61", "c4 01 00", "90", "80"}) forms.push_back(H(other));
  return forms;
}

constexpr Type t_list_u8{K::List, &t_u8}, t_list_u16{K::List, &t_u16}, t_list_u32{K::List, &t_u32},
    t_list_u64{K::List, &t_u64}, t_list_usize{K::List, &t_usize}, t_list_i8{K::List, &t_i8},
    t_list_i16{K::List, &t_i16}, t_list_i32{K::List, &t_i32}, t_list_i64{K::List, &t_i64},
    t_list_f32{K::List, &t_f32}, t_list_f64{K::List, &t_f64}, t_bounded_list_i64{K::List, &t_i64, 4096};

struct NumberList {
  const char* name;
  const Type* type;
};
constexpr NumberList kNumberLists[] = {
    {"u8", &t_list_u8},   {"u16", &t_list_u16}, {"u32", &t_list_u32}, {"u64", &t_list_u64},
    {"usize", &t_list_usize}, {"i8", &t_list_i8}, {"i16", &t_list_i16}, {"i32", &t_list_i32},
    {"i64", &t_list_i64}, {"f32", &t_list_f32}, {"f64", &t_list_f64}, {"bounded i64", &t_bounded_list_i64},
    {"u8 list", &t_u8_list},
};

std::string list_of(const std::vector<std::string>& items) {
  std::string out = A(items.size());
  for (const std::string& x : items) out += x;
  return out;
}

TEST(PackedNumberLists, EveryFormAloneAndBetweenGoodElements) {
  const std::vector<std::string> forms = element_forms();
  for (const NumberList& list : kNumberLists)
    for (const std::string& form : forms) {
      same_both_ways(*list.type, list_of({form}), std::string(list.name) + " of one");
      // A bad element is named by the refusal wherever it stands; a good one is written in place.
      same_both_ways(*list.type, list_of({H("01"), H("cc 7f"), form, H("02")}), std::string(list.name) + " among others");
    }
}

TEST(PackedNumberLists, EveryAcceptedFormInOneLongList) {
  // The accepted forms of each kind, repeated past the loop's block of output.
  const std::vector<std::string> forms = element_forms();
  for (const NumberList& list : kNumberLists) {
    std::vector<std::string> taken;
    for (const std::string& form : forms)
      if (read_list(*list.type, list_of({form}), false, false, false).ok) taken.push_back(form);
    ASSERT_FALSE(taken.empty()) << list.name;
    std::vector<std::string> items;
    while (items.size() < 3000) items.insert(items.end(), taken.begin(), taken.end());
    const Outcome o = same_both_ways(*list.type, list_of(items), std::string(list.name) + " of every accepted form");
    EXPECT_TRUE(o.ok) << list.name << ": " << o.error;
    // and with one refused element at the very end
    items.push_back(H("c0"));
    same_both_ways(*list.type, list_of(items), std::string(list.name) + " ending in nil");
  }
}

TEST(PackedNumberLists, ListsOfOneFormThroughout) {
  // Every value of each marker in one list (numbers of one form are read with no
  // dispatch per element), past the loop's block of output, then one element more
  // of another form.
  std::map<char, std::vector<std::string>> by_marker;
  for (const std::string& form : element_forms()) by_marker[form[0]].push_back(form);
  for (const NumberList& list : kNumberLists)
    for (const auto& [marker, same] : by_marker) {
      const std::string what = std::string(list.name) + " of marker " + hex(std::string(1, marker));
      std::vector<std::string> items;
      while (items.size() < 1200) items.insert(items.end(), same.begin(), same.end());
      same_both_ways(*list.type, list_of(items), what);
      items.push_back(marker == '\x01' ? F64(1.0) : U(1));
      same_both_ways(*list.type, list_of(items), what + " and one other");
    }
}

TEST(PackedNumberLists, ListsAlreadyCanonicalAreWrittenAsTheyCame) {
  // Elements in their canonical form throughout: written unchanged after a canonical header.
  const struct {
    const Type* type;
    std::string element;
  } cases[] = {
      {&t_list_f64, F64(0.25)},
      {&t_list_f32, F32(0.25f)},
      {&t_u8_list, U(7)},
      {&t_list_i64, U(0x7f)},
  };
  for (const auto& c : cases)
    for (std::size_t n : {1u, 15u, 16u, 1000u, 70000u}) {
      const std::string elements = repeat(c.element, n);
      for (const std::string& header : {A(n), raw(0xdd, n, 4)}) {
        const Outcome o = same_both_ways(*c.type, header + elements, "canonical elements, " + std::to_string(n));
        EXPECT_EQ(o.bytes, A(n) + elements);
      }
    }
}

TEST(PackedNumberLists, WorkedExamples) {
  check_all(t_list_f32, {
      {"integers and doubles narrowed", arr({U(1), I(-2), F64(0.1), F64(1e300)}),
       ok(arr({F32(1.0f), F32(-2.0f), F32(0.1f), H("ca 7f 80 00 00")}))},
      {"a signalling NaN kept", arr({H("ca 7f 80 00 01")}), ok(arr({H("ca 7f 80 00 01")}))},
      {"the refusal names the element", arr({U(1), S("x"), U(2)}), err("invalid type: string \"x\", expected f32")},
  });
  check_all(t_list_u8, {
      {"smallest forms", arr({H("cd 00 05"), H("d0 7f"), H("cc ff")}), ok(arr({U(5), U(127), U(255)}))},
      {"out of range", arr({U(1), U(256)}), err("invalid value: integer `256`, expected u8")},
      {"negative", arr({I(-1)}), err("invalid value: integer `-1`, expected u8")},
  });
  check_all(t_list_i64, {
      {"signed forms", arr({H("ff"), H("cd 01 2c")}), ok(H("92 ff cd 01 2c"))},
      {"past i64", arr({H("cf 80 00 00 00 00 00 00 00")}),
       err("invalid value: integer `9223372036854775808`, expected i64")},
  });
}

// Texts: every str and bin form, valid and invalid UTF-8, and other flat values.
std::vector<std::string> text_forms() {
  std::vector<std::string> forms = {S(""), S("a"), S(std::string(31, 'b')), S(std::string(32, 'c')), S("\xc3\xa9"),
                                    H("d9 01 64"), H("da 00 01 65"), H("db 00 00 00 01 66"), B("g"), B(""),
                                    H("c5 00 01 68"), H("c6 00 00 00 01 69"), H("a2 ff fe"), B("\xff"),
                                    H("a3 ed a0 80"), U(1), kNil, H("90")};
  forms.push_back(S(std::string(300, 'x')));
  return forms;
}

constexpr Type t_bounded_str_list{K::List, &t_str, 64};

TEST(PackedTextLists, EveryFormAloneAndBetweenGoodElements) {
  const std::vector<std::string> forms = text_forms();
  for (const Type* t : {&t_str_list, &t_str_set, &t_bounded_str_list})
    for (const std::string& form : forms) {
      same_both_ways(*t, list_of({form}), "one text");
      same_both_ways(*t, list_of({S("z"), form, S("a"), S("z")}), "among others");
    }
}

TEST(PackedTextLists, SetsAreSortedAndDeduplicatedEitherWay) {
  std::vector<std::string> items;
  for (int i = 0; i < 2000; ++i) items.push_back(S("role-" + std::to_string((i * 7919) % 1000)));
  items.push_back(B("role-1"));
  const Outcome o = same_both_ways(t_str_set, list_of(items), "a set of 1000 texts given twice");
  ASSERT_TRUE(o.ok) << o.error;
  EXPECT_EQ(o.bytes.substr(0, 3), H("dc 03 e8"));
  const Outcome list = same_both_ways(t_str_list, list_of(items), "the same as a list");
  ASSERT_TRUE(list.ok) << list.error;
  EXPECT_EQ(list.bytes.substr(0, 3), H("dc 07 d1"));
}

}  // namespace
}  // namespace ov::codec
