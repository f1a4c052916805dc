// SQL-source cells and rows: the nine kinds read from both intakes, their
// checks (finite numbers, bounded text and bytes, canonical JSON, bounded finite
// vectors), the caps of rows and row lists, the canonical writing, and the
// listed differences of the byte stream.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "sql_source_support.hpp"

namespace {

using namespace ov::sql_test;
using ov::protocol::sql_source::t_sql_source_cell;
using ov::protocol::sql_source::t_sql_source_row;
using ov::protocol::sql_source::t_sql_source_rows;

// The nine kind names in the order of their indices, as quoted in every unknown-variant message;
// the order fixes the numeric kinds, so 0 reads as null and 2 as finite_float in the cases below,
// and 9 falls outside "0 <= i < 9".
const std::string kNames =
    "one of `null`, `int`, `finite_float`, `text`, `bool`, `timestamp`, `bytes`, `json`, `finite_vector`";
// The only two field names a cell map may carry, quoted in every message about a bad key.
const std::string kKeys = "\"kind\" or \"value\"";

// Each case pairs an input with the exact bytes expected back, so these pin the canonical writing
// rather than only acceptance; both intakes must produce the same bytes.
TEST(SqlSourceCells, WriteTheWorkedExamples) {
  // The negative int -1 and the json bytes show that writing keeps the value's own sign and binary
  // form; the vector case shows one float 32 element written back as float 32.
  check_both_all(t_sql_source_cell, {
      {"null", H("81 a4 6b 69 6e 64 a4 6e 75 6c 6c"), ok(H("81 a4 6b 69 6e 64 a4 6e 75 6c 6c"))},
      {"int 5", cell("int", U(5)), ok(H("82 a4 6b 69 6e 64 a3 69 6e 74 a5 76 61 6c 75 65 05"))},
      {"int -1", cell("int", I(-1)), ok(H("82 a4 6b 69 6e 64 a3 69 6e 74 a5 76 61 6c 75 65 ff"))},
      {"json {}", cell("json", B("{}")), ok(map({{S("kind"), S("json")}, {S("value"), H("c4 02 7b 7d")}}))},
      {"vector [1.0]", cell("finite_vector", arr({F32(1.0f)})),
       ok(map({{S("kind"), S("finite_vector")}, {S("value"), H("91 ca 3f 80 00 00")}}))},
  });
}

// Every accepted form of a kind must write back to one canonical cell, so equal values compare
// equal byte for byte whichever form they arrived in.
TEST(SqlSourceCells, ReadEveryKindInEveryAcceptedForm) {
  // Shared expected result for the many spellings of a finite_float 1.5 below: map or pair, string
  // or bin or index keys, either key order, kind by name or by index 2.
  const std::string f15 = cell("finite_float", F64(1.5));
  // Numbers are widened or narrowed to the kind's width: an integer 3 becomes the float 3.0, a
  // float 64 of 0.1 is stored as the float 32 nearest 0.1, and the nine-byte wide and signed forms
  // of int 5 write back as U(5); a str holding invalid UTF-8 is still taken as bytes, while text
  // given as a bin must be valid UTF-8.
  check_both_all(t_sql_source_cell, {
      {"null with nil", map({{S("kind"), S("null")}, {S("value"), kNil}}), ok(null_cell())},
      {"null as a pair", arr({S("null"), kNil}), ok(null_cell())},
      {"null by index", map({{S("kind"), U(0)}}), ok(null_cell())},
      {"value before kind", map({{S("value"), F64(1.5)}, {S("kind"), S("finite_float")}}), ok(f15)},
      {"kind by index", map({{S("kind"), U(2)}, {S("value"), F64(1.5)}}), ok(f15)},
      {"keys 0 and 1", map({{U(0), S("finite_float")}, {U(1), F64(1.5)}}), ok(f15)},
      {"keys 1 and 0", map({{U(1), F64(1.5)}, {U(0), U(2)}}), ok(f15)},
      {"kind as bin", map({{S("kind"), B("finite_float")}, {S("value"), F64(1.5)}}), ok(f15)},
      {"keys as bin", map({{B("kind"), S("finite_float")}, {B("value"), F64(1.5)}}), ok(f15)},
      {"pair form", arr({S("finite_float"), F64(1.5)}), ok(f15)},
      {"pair with the kind by index", arr({U(2), F64(1.5)}), ok(f15)},
      {"kind as uint 64", map({{S("kind"), H("cf 00 00 00 00 00 00 00 02")}, {S("value"), F64(1.5)}}), ok(f15)},
      {"float 32 widened", cell("finite_float", F32(1.5f)), ok(f15)},
      {"integer 3 becomes 3.0", cell("finite_float", U(3)), ok(cell("finite_float", F64(3.0)))},
      {"negative integer becomes a float", cell("finite_float", I(-2)), ok(cell("finite_float", F64(-2.0)))},
      {"int in a wide form", cell("int", H("cf 00 00 00 00 00 00 00 05")), ok(cell("int", U(5)))},
      {"int in a signed form", cell("int", H("d3 00 00 00 00 00 00 00 05")), ok(cell("int", U(5)))},
      {"smallest int", cell("int", I(INT64_MIN)), ok(cell("int", H("d3 80 00 00 00 00 00 00 00")))},
      {"largest int", cell("int", U(INT64_MAX)), ok(cell("int", H("cf 7f ff ff ff ff ff ff ff")))},
      {"timestamp", cell("timestamp", I(-300)), ok(cell("timestamp", H("d1 fe d4")))},
      {"text", cell("text", S("héllo")), ok(cell("text", S("héllo")))},
      {"text as bin of UTF-8", cell("text", B("abc")), ok(cell("text", S("abc")))},
      {"bool", cell("bool", kTrue), ok(cell("bool", kTrue))},
      {"bytes", cell("bytes", B(std::string("\x00\xff", 2))), ok(cell("bytes", H("c4 02 00 ff")))},
      {"bytes as integers", cell("bytes", arr({U(0), U(255)})), ok(cell("bytes", B(std::string("\x00\xff", 2))))},
      {"bytes from a str of invalid UTF-8", cell("bytes", H("a1 ff")), ok(cell("bytes", B("\xff")))},
      {"empty bytes", cell("bytes", B("")), ok(cell("bytes", B("")))},
      {"json kept canonical", cell("json", B("{ \"b\": 1, \"a\": [1.0, 1e2] }\n")),
       ok(cell("json", B(R"({"a":[1.0,100.0],"b":1})")))},
      {"json as integers", cell("json", arr({U('['), U(']')})), ok(cell("json", B("[]")))},
      {"json holding a string", cell("json", B(R"("x")")), ok(cell("json", B(R"("x")")))},
      {"vector of integers", cell("finite_vector", arr({U(1), I(-2)})),
       ok(cell("finite_vector", arr({F32(1.0f), F32(-2.0f)})))},
      {"vector of float 64", cell("finite_vector", arr({F64(0.1)})), ok(cell("finite_vector", arr({F32(0.1f)})))},
      {"vector with the largest float 32", cell("finite_vector", arr({F64(std::numeric_limits<float>::max())})),
       ok(cell("finite_vector", arr({F32(std::numeric_limits<float>::max())})))},
  });
}

// Each case names the message expected, so a change of wording in the reader breaks these cases as
// surely as a change of rule.
TEST(SqlSourceCells, RefuseWhatTheirKindDoesNotHold) {
  // The rules shown here: a null takes no value, a pair needs exactly two elements, floats and
  // vector elements must be finite, int stays within i64 (2^63 fails), json must come as bytes
  // without duplicate keys, and 65 nested brackets pass while 66 fail. A key or kind appearing
  // twice is refused even after the other field, and a kind given as a bin of invalid UTF-8 is
  // quoted with the replacement character.
  check_both_all(t_sql_source_cell, {
      {"null with a payload", cell("null", U(0)), err("invalid type: integer `0`, expected unit variant SqlSourceCell::Null")},
      {"null alone in a pair", arr({S("null")}), err("invalid length 1, expected adjacently tagged enum SqlSourceCell")},
      {"empty pair", H("90"), err("invalid length 0, expected adjacently tagged enum SqlSourceCell")},
      {"not a map", U(5), err("invalid type: integer `5`, expected adjacently tagged enum SqlSourceCell")},
      {"text instead of a cell", S("int"), err("invalid type: string \"int\", expected adjacently tagged enum SqlSourceCell")},
      {"NaN", cell("finite_float", F64(std::nan(""))), err("SQL source float must be finite")},
      {"infinity", cell("finite_float", F64(INFINITY)), err("SQL source float must be finite")},
      {"float 32 infinity", cell("finite_float", F32(-INFINITY)), err("SQL source float must be finite")},
      {"boolean as a float", cell("finite_float", kTrue), err("invalid type: boolean `true`, expected f64")},
      {"float as an int", cell("int", F64(1.0)), err("invalid type: floating point `1.0`, expected i64")},
      {"int 2^63", cell("int", U(9223372036854775808ull)),
       err("invalid value: integer `9223372036854775808`, expected i64")},
      {"timestamp as text", cell("timestamp", S("1")), err("invalid type: string \"1\", expected i64")},
      {"number as a bool", cell("bool", U(1)), err("invalid type: integer `1`, expected a boolean")},
      {"text as a number", cell("text", U(1)), err("invalid type: integer `1`, expected a string")},
      {"text as bin of invalid UTF-8", cell("text", B("\xff")), err("invalid value: byte array, expected a string")},
      {"bytes as valid text", cell("bytes", S("x")),
       err("invalid type: string \"x\", expected at most 1 MiB of record bytes")},
      {"json text sent as a string", cell("json", S("{}")),
       err("invalid type: string \"{}\", expected at most 1 MiB of record bytes")},
      {"json with a repeated key", cell("json", B(R"({"a":1,"a":2})")),
       err("SQL source JSON content is invalid or has duplicate keys")},
      {"json of no bytes", cell("json", B("")), err("SQL source JSON content is invalid or has duplicate keys")},
      {"json nested to depth 64", cell("json", B(std::string(65, '[') + std::string(65, ']'))),
       ok(cell("json", B(std::string(65, '[') + std::string(65, ']'))))},
      {"json nested past 64", cell("json", B(std::string(66, '[') + std::string(66, ']'))),
       err("SQL source JSON nesting limit exceeded")},
      {"bytes element above 255", cell("bytes", arr({U(256)})), err("invalid value: integer `256`, expected u8")},
      {"empty vector", cell("finite_vector", H("90")), err("SQL source vector must contain finite values")},
      {"vector with NaN", cell("finite_vector", arr({F32(1.0f), F32(std::nanf(""))})),
       err("SQL source vector must contain finite values")},
      {"vector element out of the float 32 range", cell("finite_vector", arr({F64(1e39)})),
       err("SQL source vector must contain finite values")},
      {"vector element as text", cell("finite_vector", arr({S("x")})), err("invalid type: string \"x\", expected f32")},
      {"vector as a number", cell("finite_vector", U(1)),
       err("invalid type: integer `1`, expected an array containing at most 4096 items")},
      {"kind twice", map({{S("kind"), S("int")}, {S("kind"), S("int")}}), err("duplicate field `kind`")},
      {"kind again after the value", map({{S("kind"), S("int")}, {S("value"), U(1)}, {S("kind"), S("int")}}),
       err("duplicate field `kind`")},
      {"value twice", map({{S("value"), U(1)}, {S("value"), U(1)}}), err("duplicate field `value`")},
      {"value again after both", map({{S("kind"), S("int")}, {S("value"), U(1)}, {S("value"), U(1)}}),
       err("duplicate field `value`")},
      {"a third key", map({{S("kind"), S("int")}, {S("value"), U(1)}, {S("x"), U(1)}}),
       err("invalid value: string \"x\", expected " + kKeys)},
      {"key kinds", map({{S("kinds"), S("int")}}), err("invalid value: string \"kinds\", expected " + kKeys)},
      {"key 2", map({{U(2), S("int")}}), err("invalid value: integer `2`, expected " + kKeys)},
      {"bin key", map({{B("k"), S("int")}}), err("invalid value: byte array, expected " + kKeys)},
      {"nil key", map({{kNil, S("int")}}), err("invalid type: unit value, expected " + kKeys)},
      {"negative key", map({{I(-1), S("int")}}), err("invalid type: integer `-1`, expected " + kKeys)},
      {"only the value", map({{S("value"), U(1)}}), err("missing field `kind`")},
      {"empty map", H("80"), err("missing field `kind`")},
      {"bool without value", map({{S("kind"), S("bool")}}), err("missing field `value`")},
      {"unknown kind", cell("Int", U(1)), err("unknown variant `Int`, expected " + kNames)},
      {"unknown kind as bin of invalid UTF-8", map({{S("kind"), B("\xff")}, {S("value"), U(1)}}),
       err("unknown variant `\xef\xbf\xbd`, expected " + kNames)},
      {"kind 9", map({{S("kind"), U(9)}, {S("value"), U(1)}}),
       err("invalid value: integer `9`, expected variant index 0 <= i < 9")},
      {"kind as a boolean", map({{S("kind"), kTrue}}), err("invalid type: boolean `true`, expected variant identifier")},
      {"kind as a one-entry map", map({{S("kind"), map({{S("int"), kNil}})}}),
       err("invalid type: map, expected variant identifier")},
      {"kind as a signed integer", map({{S("kind"), H("d0 01")}, {S("value"), U(1)}}),
       err("invalid type: integer `1`, expected variant identifier")},
  });
}

// Each limit is tested at the exact count and at one past it, so an off-by-one in any cap fails
// here.
TEST(SqlSourceCells, BoundTextBytesAndVectorsExactlyAtTheirLimits) {
  // 1 MiB is 2^20 = 1048576 bytes; the text and bytes caps are measured in these bytes.
  const std::size_t mib = 1u << 20;
  // The writers encode the long values once so the same encoding can serve as both input and
  // expected output.
  ov::mp::Writer text_at, text_over;
  // A text of exactly 1048576 ASCII letters sits on the cap and must pass unchanged.
  text_at.str(std::string(mib, 'a'));
  // One letter more, 1048577 bytes, must be refused with the text-specific message.
  text_over.str(std::string(mib + 1, 'a'));
  // Text at the cap is accepted and written back unchanged.
  check_both(t_sql_source_cell, {"text of 1 MiB", cell("text", text_at.out), ok(cell("text", text_at.out))});
  // Text over the cap fails with the text message, not the general record limit seen for bytes
  // below.
  check_both(t_sql_source_cell, {"text of 1 MiB + 1", cell("text", text_over.out), err("SQL source text exceeds the record byte limit")});
  // The same pair of limits for the bytes kind, written as bin values.
  ov::mp::Writer bytes_at, bytes_over;
  // A bin of exactly 1048576 bytes must be accepted.
  bytes_at.bin(std::string(mib, 'b'));
  // A bin of 1048577 bytes, one over the cap.
  bytes_over.bin(std::string(mib + 1, 'b'));
  // Bytes at the cap round-trip unchanged.
  check_both(t_sql_source_cell, {"bytes of 1 MiB", cell("bytes", bytes_at.out), ok(cell("bytes", bytes_at.out))});
  // Over-long bytes report the contract limit rather than a bytes-specific message.
  check_both(t_sql_source_cell, {"bytes of 1 MiB + 1", cell("bytes", bytes_over.out), err("record exceeds the 1 MiB contract limit")});
  // Bytes given as a list of 1048577 integer ones hit the same contract limit, so the cap holds
  // for the integer form as well as the bin form.
  check_both(t_sql_source_cell, {"bytes as 1 MiB + 1 integers", cell("bytes", A(mib + 1) + repeat(U(1), mib + 1)),
                                 err("record exceeds the 1 MiB contract limit")});
  // A vector of exactly 4096 float 32 halves, the largest length accepted.
  const std::string v4096 = A(4096) + repeat(F32(0.5f), 4096);
  // At 4096 elements the vector is accepted and written back as given.
  check_both(t_sql_source_cell, {"4096 elements", cell("finite_vector", v4096), ok(cell("finite_vector", v4096))});
  // At 4097 elements the collection cap is reported, whatever the elements are.
  check_both(t_sql_source_cell, {"4097 elements", cell("finite_vector", A(4097) + repeat(F32(0.5f), 4097)),
                                 err("collection exceeds 4096 items")});
  // The cap is checked before the elements: 5000 NaNs, or 5000 texts.
  check_both(t_sql_source_cell, {"5000 NaNs", cell("finite_vector", A(5000) + repeat(F32(std::nanf("")), 5000)),
                                 err("collection exceeds 4096 items")});
  // The NaN comes first, yet the error is about the later text element: every element is read for
  // its type before finiteness is judged on the whole vector.
  check_both(t_sql_source_cell, {"a text element before a NaN", cell("finite_vector", arr({F32(std::nanf("")), S("x")})),
                                 err("invalid type: string \"x\", expected f32")});
}

// Each case carries two outcomes, one per intake; going by the header, the second follows the byte
// stream, where unsigned integers in wider forms act as indices and a bin can stand in for an
// array of its bytes.
TEST(SqlSourceCells, FollowTheByteStreamRulesOnlyInTheByteStream) {
  // Expected result when a wide kind index 1 or a bin of the bytes 1 and 5 is read as an int 5
  // cell.
  const std::string int5 = cell("int", U(5));
  // Expected vector when the bin of bytes 1 and 2 is read as two elements and each is widened to
  // float 32.
  const std::string vec12 = cell("finite_vector", arr({F32(1.0f), F32(2.0f)}));
  // The message the first intake gives for any bin where a vector is expected; the second gives it
  // only when the value comes before the kind.
  const std::string vec_bin_err = "invalid type: byte array, expected an array containing at most 4096 items";
  // A bin whose bytes stand for a pair reads its first byte as the kind index and its second as
  // the value: 1 and 5 give int 5, 2 and 7 give finite_float 7.0, extra bytes are ignored, and 3
  // with 65 fails because text needs a string. Key 2 is out of range in either form, and a third
  // element is refused with a different message per intake.
  check_two_way_all(t_sql_source_cell, {
      {"kind as uint 16", map({{S("kind"), H("cd 00 01")}, {S("value"), U(5)}}),
       err("invalid type: integer `1`, expected variant identifier"), ok(int5)},
      {"kind as uint 32 in a pair", arr({H("ce 00 00 00 01"), U(5)}),
       err("invalid type: integer `1`, expected variant identifier"), ok(int5)},
      {"key as uint 16", map({{H("cd 00 00"), S("int")}, {H("ce 00 00 00 01"), U(5)}}),
       err("invalid type: integer `0`, expected " + kKeys), ok(int5)},
      {"key 2 as uint 16", map({{H("cd 00 02"), S("int")}}),
       err("invalid type: integer `2`, expected " + kKeys), err("invalid value: integer `2`, expected " + kKeys)},
      {"vector from a bin after the kind", cell("finite_vector", B("\x01\x02")), err(vec_bin_err), ok(vec12)},
      {"vector from a bin before the kind", map({{S("value"), B("\x01\x02")}, {S("kind"), S("finite_vector")}}),
       err(vec_bin_err), err(vec_bin_err)},
      {"vector from a bin of 4097 bytes", cell("finite_vector", B(std::string(4097, '\x01'))), err(vec_bin_err),
       err("collection exceeds 4096 items")},
      {"cell from a bin", B("\x01\x05"), err("invalid type: byte array, expected adjacently tagged enum SqlSourceCell"),
       ok(int5)},
      {"cell from a bin with bytes left over", B("\x01\x05\x09"),
       err("invalid type: byte array, expected adjacently tagged enum SqlSourceCell"), ok(int5)},
      {"float cell from a bin", B("\x02\x07"),
       err("invalid type: byte array, expected adjacently tagged enum SqlSourceCell"), ok(cell("finite_float", F64(7.0)))},
      {"cell from a bin of one byte", B("\x01"),
       err("invalid type: byte array, expected adjacently tagged enum SqlSourceCell"),
       err("invalid length 1, expected adjacently tagged enum SqlSourceCell")},
      {"cell from an empty bin", B(""), err("invalid type: byte array, expected adjacently tagged enum SqlSourceCell"),
       err("invalid length 0, expected adjacently tagged enum SqlSourceCell")},
      {"text cell from a bin", B("\x03\x41"),
       err("invalid type: byte array, expected adjacently tagged enum SqlSourceCell"),
       err("invalid type: integer `65`, expected a string")},
      {"three elements", arr({S("int"), U(5), U(6)}), err("invalid length 3, expected 2 elements in sequence"),
       err("array had incorrect length, expected 2")},
      {"text as a str of invalid UTF-8", cell("text", H("a1 ff")), err("invalid value: byte array, expected a string"),
       err("string found to be invalid utf8: invalid utf-8 sequence of 1 bytes from index 0")},
      {"text of invalid UTF-8 before its kind", map({{S("value"), H("a1 ff")}, {S("kind"), S("text")}}),
       err("invalid value: byte array, expected a string"), err("invalid value: byte array, expected a string")},
      {"a str of invalid UTF-8 where a cell is expected", H("a1 ff"),
       err("invalid type: byte array, expected adjacently tagged enum SqlSourceCell"),
       err("string found to be invalid utf8: invalid utf-8 sequence of 1 bytes from index 0")},
  });
}

// The list cap of 1024 rows and the row cap of 256 cells are checked on the declared count, before
// any item is read, as the nil-filled cases over the caps show.
TEST(SqlSourceRows, CapRowsAndCellsBeforeReadingThem) {
  // A list holding one row with one int cell, which must round-trip unchanged.
  const std::string one_row = arr({arr({cell("int", U(1))})});
  // Cells are read in order and the first failure is reported: the float given for an int fails
  // before the finite_float with a nil value is reached.
  check_both_all(t_sql_source_rows, {
      {"one row", one_row, ok(one_row)},
      {"empty list", H("90"), ok(H("90"))},
      {"an empty row", arr({H("90")}), ok(arr({H("90")}))},
      {"1024 empty rows", A(1024) + repeat(H("90"), 1024), ok(A(1024) + repeat(H("90"), 1024))},
      {"1025 rows of anything", A(1025) + repeat(kNil, 1025), err("collection exceeds 1024 items")},
      {"256 cells", arr({A(256) + repeat(null_cell(), 256)}), ok(arr({A(256) + repeat(null_cell(), 256)}))},
      {"257 cells of anything", arr({A(257) + repeat(kNil, 257)}), err("collection exceeds 256 items")},
      {"rows as nil", kNil, err("invalid type: unit value, expected an array containing at most 1024 items")},
      {"a row as text", arr({S("r")}), err("invalid type: string \"r\", expected an array containing at most 256 items")},
      {"the first failing cell wins", arr({arr({cell("int", F64(1.0)), cell("finite_float", kNil)})}),
       err("invalid type: floating point `1.0`, expected i64")},
  });
  // In the second intake a bin can stand for a list: an empty bin is an empty list, a bin with
  // byte 1 reads that integer as a row and fails, and 1025 bytes exceed the list cap.
  check_two_way_all(t_sql_source_rows, {
      {"rows as an empty bin", B(""), err("invalid type: byte array, expected an array containing at most 1024 items"),
       ok(H("90"))},
      {"rows as a bin", B("\x01"), err("invalid type: byte array, expected an array containing at most 1024 items"),
       err("invalid type: integer `1`, expected an array containing at most 256 items")},
      {"a row as an empty bin", arr({B("")}), err("invalid type: byte array, expected an array containing at most 256 items"),
       ok(arr({H("90")}))},
      {"rows as a bin of 1025 bytes", B(std::string(1025, '\0')),
       err("invalid type: byte array, expected an array containing at most 1024 items"), err("collection exceeds 1024 items")},
  });
  // A single row read on its own accepts 256 cells, the same cap that applies to rows inside a
  // list.
  check_both(t_sql_source_row, {"row of 256 ints", A(256) + repeat(cell("int", U(7)), 256), ok(A(256) + repeat(cell("int", U(7)), 256))});
}

}  // namespace
