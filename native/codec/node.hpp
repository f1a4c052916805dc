// The canonical tree: a decoded value in the form it is written back.
//
// Readers turn buffered values into nodes; the writer walks nodes and emits the
// canonical bytes. Texts and bytes point into the request input or into the
// decode context's arena, both of which outlive the tree.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "codec/schema.hpp"
#include "msgpack/error.hpp"

namespace ov::codec {

struct Node {
  enum T : std::uint8_t {
    Nil,   // an absent optional value, or the unit value
    Bool, UInt, SInt, F32, F64,
    Str, Bin,
    Arr,   // elements
    Map,   // keys and values interleaved, keys unique and in ascending byte order
    Rec,   // fields in declaration order; `rec` describes them
    Var,   // enumeration value: `enm`, `variant`, payload in kids (0 or 1)
    Raw,   // already canonical bytes (`s`); a record whose check wrote it once keeps `rec` and its fields in kids
  };
  T t = Nil;
  std::uint32_t variant = 0;
  union {
    bool b;
    std::uint64_t u;
    std::int64_t i;
    double f;
  };
  std::string_view s;
  union {  // one node describes a record (Rec, Raw) or an enumeration value (Var), never both
    const Record* rec = nullptr;
    const Enum* enm;
  };
  std::vector<Node> kids;

  Node() : u(0) {}

  // Makes the node as new, keeping the room of its kids (a node reused per element).
  void clear() {
    t = Nil;
    variant = 0;
    u = 0;
    s = {};
    rec = nullptr;
    kids.clear();
  }
};
static_assert(sizeof(Node) <= 64, "a node per value: keep it to one cache line");

// Per-call state of a decode: the error and the storage for bytes that the
// readers had to assemble themselves (a byte payload sent as a list of integers).
struct Ctx {
  ov::mp::Err err;
  std::optional<std::deque<std::string>> arena;
  // The byte-stream intake: the values were decoded whole from one MessagePack
  // input for this reader alone, not buffered for a request's record. The stream
  // rules then hold where they differ from the buffered ones:
  // - a key or tag index may be an unsigned integer of any width (buffered: only
  //   positive fixint, uint 8 and uint 64);
  // - a bin where a list, a record or a tagged value is expected is read as the
  //   list of its bytes, and bytes beyond those the reader takes are not looked at;
  // - elements left over after a record's fields or a tagged pair fail with
  //   "array had incorrect length, expected {n}";
  // - a str of invalid UTF-8 that the reader does not take as bytes is the
  //   decoder's UTF-8 error instead of the reader's own refusal.
  // An adjacently tagged content that arrives before its tag was buffered by the
  // stream reader and is read by the buffered rules.
  bool stream = false;
  // Set by a caller that only writes the tree out: a non-empty list that no
  // check or hook will look at is then written as it is read, one run of
  // canonical bytes (Node::Raw) instead of a subtree per element.
  bool write_through = false;
  unsigned watchers = 0;     // checks and hooks around the value being read, which will look at it
  bool unwritable = false;   // a run of written elements failed (a count past its header)

  std::string_view keep(std::string s) {
    if (!arena) arena.emplace();  // made at the first use: most decodes keep nothing
    return arena->emplace_back(std::move(s));
  }
};

// Counts a check or hook that will look at the value read in its scope.
class Watching {
 public:
  Watching(Ctx& c, bool on) : c_(c), on_(on) { c_.watchers += on_; }
  ~Watching() { c_.watchers -= on_; }
  Watching(const Watching&) = delete;
  Watching& operator=(const Watching&) = delete;

 private:
  Ctx& c_;
  bool on_;
};

}  // namespace ov::codec
