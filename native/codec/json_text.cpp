/*
 * Parses JSON text with a strict recursive-descent Reader that reports each value, container
 * boundary and key to a Handler, and turns values into canonical text. Two handlers consume these
 * events: TreeBuilder assembles a Node tree for parse, and CanonicalWriter writes canonical text
 * directly for canonicalize, checking the depth and byte limits as it goes. Both sort an object's
 * members by key when the object closes, and both report a repeated key by returning false from
 * end_object, which the Reader turns into a fault. write_tree produces the same canonical text
 * from a finished tree, into either a std::string or a TextCount that only measures it. The
 * append_* helpers format strings and numbers for both writers.
 */
#include "codec/json_text.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <type_traits>
#include <vector>

#include "msgpack/text.hpp"

namespace ov::codec::json_text {

namespace {

// ---- the reader's events

class Handler {
 public:
  virtual ~Handler() = default;
  // `depth`: the number of arrays and objects enclosing the value.
  virtual void null_value(std::uint32_t depth) = 0;
  virtual void boolean(bool v, std::uint32_t depth) = 0;
  virtual void uint(std::uint64_t v, std::uint32_t depth) = 0;
  virtual void sint(std::int64_t v, std::uint32_t depth) = 0;
  virtual void real(double v, std::uint32_t depth) = 0;
  // `transient`: the text lives in the reader's scratch and is gone at the next event.
  virtual void string(std::string_view s, bool transient, std::uint32_t depth) = 0;
  // On a successful read, begin/end calls nest like the text's brackets, and inside an object each
  // value is preceded by exactly one key call.
  virtual void begin_array(std::uint32_t depth) = 0;
  virtual void end_array() = 0;
  virtual void begin_object(std::uint32_t depth) = 0;
  virtual void key(std::string_view k, bool transient) = 0;
  // False when the object repeats a key.
  virtual bool end_object() = 0;
};

// Only these four bytes may appear between tokens; a form feed or vertical tab there ends in
// "expected value" or "trailing characters".
bool is_ws(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }

// Returns -1 for a byte that is not a hex digit; hex4 then rejects the escape.
int hex_value(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Encodes one code point as 1 to 4 UTF-8 bytes. For example, 0xe9 gives 0xc3 (0xc0|3) and then
// 0xa9 (0x80|0x29). string_token combines or rejects surrogates before they reach this function.
void append_utf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xc0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3f)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xe0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3f)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3f)));
  } else {
    out.push_back(static_cast<char>(0xf0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3f)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3f)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3f)));
  }
}

// A recursive-descent reader; recursion is bounded by `max_open`.
class Reader {
 public:
  // Keeps the input as unsigned bytes, so a test such as `< 0x20` treats bytes above 0x7f as large
  // values and not as negative ones.
  Reader(std::string_view text, Handler& h, std::uint32_t max_open)
      : begin_(reinterpret_cast<const unsigned char*>(text.data())),
        p_(begin_),
        end_(begin_ + text.size()),
        h_(h),
        max_open_(max_open) {}

  // Succeeds only when exactly one value fills the text apart from surrounding whitespace; on
  // false, `fault` says why and where.
  bool document() {
    skip_ws();
    if (!value()) return false;
    skip_ws();
    if (p_ != end_) return fail("trailing characters");
    return true;
  }

  // Filled by fail with the message and the 1-based line and byte column of p_ at the moment of
  // failure.
  Fault fault;

 private:
  // Always returns false, so callers can write `return fail(...)`. The position is found by
  // rescanning the text from its start, so that cost is paid only on failure; a fault right after
  // a newline gets column 1.
  bool fail(std::string_view what) {
    fault.what = std::string(what);
    fault.line = 1;
    const unsigned char* line_start = begin_;
    for (const unsigned char* q = begin_; q < p_; ++q)
      if (*q == '\n') {
        ++fault.line;
        line_start = q + 1;
      }
    fault.column = static_cast<std::size_t>(p_ - line_start) + 1;
    return false;
  }

  void skip_ws() {
    while (p_ < end_ && is_ws(*p_)) ++p_;
  }

  // value() dispatches on the first byte only, so the whole word is checked here. `trux`, or `tru`
  // at the end of input, fails with p_ still at the start of the word.
  bool literal(std::string_view word) {
    if (static_cast<std::size_t>(end_ - p_) < word.size() ||
        std::string_view(reinterpret_cast<const char*>(p_), word.size()) != word)
      return fail("expected value");
    p_ += word.size();
    return true;
  }

  // depth is the number of containers already open: the top-level value has depth 0 and an element
  // of a top-level array has depth 1. It is read before object or array opens a new level.
  bool value() {
    if (p_ == end_) return fail("EOF while parsing a value");
    const std::uint32_t depth = open_;
    switch (*p_) {
      case '{': return object(depth);
      case '[': return array(depth);
      case '"': {
        std::string_view s;
        bool transient = false;
        if (!string_token(s, transient)) return false;
        h_.string(s, transient, depth);
        return true;
      }
      case 't': if (!literal("true")) return false; h_.boolean(true, depth); return true;
      case 'f': if (!literal("false")) return false; h_.boolean(false, depth); return true;
      case 'n': if (!literal("null")) return false; h_.null_value(depth); return true;
      default:
        if (*p_ == '-' || is_digit(*p_)) return number(depth);
        return fail("expected value");
    }
  }

  // The limit is checked before the container is counted: with max_open 127, 127 nested brackets
  // are accepted and the 128th fails. On success this also consumes the opening bracket.
  bool open() {
    if (open_ >= max_open_) return fail("recursion limit exceeded");
    ++open_;
    ++p_;
    return true;
  }

  bool array(std::uint32_t depth) {
    if (!open()) return false;
    h_.begin_array(depth);
    skip_ws();
    // The empty array is handled on its own, so `[]` is not read as a missing value; `[,` reaches
    // value() and fails there.
    if (p_ < end_ && *p_ == ']') {
      ++p_;
    } else {
      for (;;) {
        if (!value()) return false;
        skip_ws();
        if (p_ == end_) return fail("EOF while parsing a list");
        if (*p_ == ',') {
          ++p_;
          skip_ws();
          // A comma must be followed by another element, so `[1,]` fails here at the `]`.
          if (p_ < end_ && *p_ == ']') return fail("trailing comma");
          continue;
        }
        if (*p_ == ']') { ++p_; break; }
        return fail("expected `,` or `]`");
      }
    }
    --open_;
    h_.end_array();
    return true;
  }

  bool object(std::uint32_t depth) {
    if (!open()) return false;
    h_.begin_object(depth);
    skip_ws();
    if (p_ < end_ && *p_ == '}') {
      ++p_;
    } else {
      for (;;) {
        if (p_ == end_) return fail("EOF while parsing an object");
        // Keys go through string_token like string values, so they are unescaped and checked as
        // UTF-8 before key() sees them.
        if (*p_ != '"') return fail("key must be a string");
        std::string_view k;
        bool transient = false;
        if (!string_token(k, transient)) return false;
        h_.key(k, transient);
        skip_ws();
        if (p_ == end_) return fail("EOF while parsing an object");
        if (*p_ != ':') return fail("expected `:`");
        ++p_;
        skip_ws();
        if (!value()) return false;
        skip_ws();
        if (p_ == end_) return fail("EOF while parsing an object");
        if (*p_ == ',') {
          ++p_;
          skip_ws();
          if (p_ < end_ && *p_ == '}') return fail("trailing comma");
          continue;
        }
        if (*p_ == '}') { ++p_; break; }
        return fail("expected `,` or `}`");
      }
    }
    --open_;
    // The handler detects repeated keys, since only it has collected all of the object's keys.
    if (!h_.end_object()) {
      // p_ is already past the brace, so stepping back puts the fault on the `}` of the object
      // that holds the repeat.
      --p_;  // point at the closing brace
      return fail("duplicate key in object");
    }
    return true;
  }

  // A string token at `p_` (the opening quote). Escapes are decoded into the
  // scratch buffer; a string without escapes stays a view of the input.
  bool string_token(std::string_view& out, bool& transient) {
    ++p_;
    const unsigned char* start = p_;
    bool escaped = false;
    // This first pass only finds the closing quote. After a backslash the next byte is skipped, so
    // `\"` does not end the string, and raw bytes below 0x20 are refused; escapes themselves are
    // checked later.
    while (p_ < end_ && *p_ != '"') {
      if (*p_ < 0x20) return fail("control character (\\u0000-\\u001F) found while parsing a string");
      if (*p_ == '\\') {
        escaped = true;
        if (++p_ == end_) break;
      }
      ++p_;
    }
    // Reached when the input ends before the closing quote, including a final lone backslash; p_
    // is clamped to end_, so the fault points just past the text.
    if (p_ >= end_) {
      p_ = end_;
      return fail("EOF while parsing a string");
    }
    const std::string_view raw(reinterpret_cast<const char*>(start), static_cast<std::size_t>(p_ - start));
    // The raw bytes, escapes included, are checked as UTF-8 before decoding; on failure the fault
    // is placed at start plus the reported valid_up_to.
    if (auto bad = ov::mp::validate_utf8(raw)) {
      p_ = start + bad->valid_up_to;
      return fail("invalid unicode code point");
    }
    ++p_;  // the closing quote
    // Without escapes the view points into the input, which outlives the read, so the handler may
    // keep it (transient false).
    if (!escaped) {
      out = raw;
      transient = false;
      return true;
    }
    // Every decoded string reuses one scratch buffer, so the view is valid only until the next
    // string token; transient true tells handlers to copy it.
    scratch_.clear();
    const unsigned char* q = start;
    const unsigned char* stop = p_ - 1;
    while (q < stop) {
      if (*q != '\\') {
        scratch_.push_back(static_cast<char>(*q++));
        continue;
      }
      ++q;
      switch (*q++) {
        case '"': scratch_.push_back('"'); break;
        case '\\': scratch_.push_back('\\'); break;
        case '/': scratch_.push_back('/'); break;
        case 'b': scratch_.push_back('\b'); break;
        case 'f': scratch_.push_back('\f'); break;
        case 'n': scratch_.push_back('\n'); break;
        case 'r': scratch_.push_back('\r'); break;
        case 't': scratch_.push_back('\t'); break;
        case 'u': {
          std::uint32_t cp = 0;
          if (!hex4(q, stop, cp)) return fail_at(q, "invalid escape");
          // A low surrogate is accepted only as the second half of a pair.
          if (cp >= 0xdc00 && cp <= 0xdfff) return fail_at(q, "lone trailing surrogate in hex escape");
          if (cp >= 0xd800 && cp <= 0xdbff) {
            std::uint32_t low = 0;
            if (stop - q < 2 || q[0] != '\\' || q[1] != 'u') return fail_at(q, "lone leading surrogate in hex escape");
            q += 2;
            if (!hex4(q, stop, low)) return fail_at(q, "invalid escape");
            if (low < 0xdc00 || low > 0xdfff) return fail_at(q, "lone leading surrogate in hex escape");
            cp = 0x10000 + ((cp - 0xd800) << 10) + (low - 0xdc00);
          }
          append_utf8(scratch_, cp);
          break;
        }
        default:
          // q has moved past the escape letter, so q - 1 puts the fault on it, for example on the
          // `x` of `\x`.
          return fail_at(q - 1, "invalid escape");
      }
    }
    out = scratch_;
    transient = true;
    return true;
  }

  // Moves p_ inside the token, so the reported column is that of the bad escape and not the
  // closing quote.
  bool fail_at(const unsigned char* q, std::string_view what) {
    p_ = q;
    return fail(what);
  }

  // Reads exactly four hex digits before stop. q advances only when all four are valid, so the
  // caller's fault_at points at the start of the digits.
  static bool hex4(const unsigned char*& q, const unsigned char* stop, std::uint32_t& cp) {
    if (stop - q < 4) return false;
    cp = 0;
    for (int i = 0; i < 4; ++i) {
      const int h = hex_value(q[i]);
      if (h < 0) return false;
      cp = cp << 4 | static_cast<std::uint32_t>(h);
    }
    q += 4;
    return true;
  }

  // The JSON number grammar is checked by hand first, because from_chars would accept forms such
  // as leading zeros; only then is the kind of value chosen.
  bool number(std::uint32_t depth) {
    const unsigned char* start = p_;
    const bool negative = *p_ == '-';
    if (negative) ++p_;
    if (p_ == end_ || !is_digit(*p_)) return fail("invalid number");
    const unsigned char* int_begin = p_;
    // A leading 0 must stand alone in the integer part: `0.5` and `0e3` pass, while `01` fails.
    if (*p_ == '0') {
      ++p_;
      if (p_ < end_ && is_digit(*p_)) return fail("invalid number");
    } else {
      while (p_ < end_ && is_digit(*p_)) ++p_;
    }
    const unsigned char* int_end = p_;
    bool integral = true;
    if (p_ < end_ && *p_ == '.') {
      ++p_;
      if (p_ == end_ || !is_digit(*p_)) return fail("invalid number");
      while (p_ < end_ && is_digit(*p_)) ++p_;
      integral = false;
    }
    if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
      ++p_;
      if (p_ < end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (p_ == end_ || !is_digit(*p_)) return fail("invalid number");
      while (p_ < end_ && is_digit(*p_)) ++p_;
      integral = false;
    }
    // A uint64 has at most 20 decimal digits, so longer integer parts go straight to the float
    // path. A 20-digit value above 18446744073709551615 fails from_chars and also falls through to
    // a double.
    if (integral && int_end - int_begin <= 20) {
      std::uint64_t magnitude = 0;
      const auto r = std::from_chars(reinterpret_cast<const char*>(int_begin), reinterpret_cast<const char*>(int_end), magnitude);
      if (r.ec == std::errc()) {
        if (!negative) { h_.uint(magnitude, depth); return true; }
        // -0 cannot be an integer without losing its sign, so it becomes the float -0.0.
        if (magnitude == 0) { h_.real(-0.0, depth); return true; }
        // The magnitude 2^63 is allowed so that -9223372036854775808 is an integer. 0 - magnitude
        // wraps in unsigned arithmetic and the cast gives the negative value; magnitude 5 gives
        // 2^64 - 5, which converts to -5.
        if (magnitude <= (std::uint64_t{1} << 63)) {
          h_.sint(static_cast<std::int64_t>(0 - magnitude), depth);
          return true;
        }
      }
    }
    double d = 0;
    // Parses from start with the sign included, and requires from_chars to consume exactly the
    // span the grammar check accepted.
    const auto r = std::from_chars(reinterpret_cast<const char*>(start), reinterpret_cast<const char*>(p_), d);
    // Out of range covers both huge and tiny magnitudes. underflows tells them apart, so only
    // numbers that are too large are refused and tiny ones become a signed zero.
    if (r.ec == std::errc::result_out_of_range) {
      if (!underflows(start, p_)) return fail_at(start, "number out of range");
      d = negative ? -0.0 : 0.0;
    } else if (r.ec != std::errc() || r.ptr != reinterpret_cast<const char*>(p_)) {
      return fail_at(start, "invalid number");
    }
    h_.real(d, depth);
    return true;
  }

  // Whether a number out of the float range is too small rather than too large:
  // its decimal order (position of the first significant digit plus the
  // exponent) is not above zero.
  static bool underflows(const unsigned char* p, const unsigned char* end) {
    // Example: `0.001e-320` has no significant integer digits, and the two zeros after the point
    // give order -2; since -2 + -320 <= 0, it underflows. `1e400` has order 1, and 1 + 400 > 0.
    if (*p == '-') ++p;
    std::int64_t order = 0;
    bool significant = false;
    std::int64_t int_digits = 0;
    for (; p < end && is_digit(*p); ++p) {
      if (*p != '0') significant = true;
      if (significant) ++int_digits;
    }
    order = int_digits;
    if (p < end && *p == '.') {
      for (++p; p < end && is_digit(*p); ++p) {
        if (significant) continue;
        if (*p != '0') significant = true;
        else --order;
      }
    }
    std::int64_t exponent = 0;
    if (p < end && (*p == 'e' || *p == 'E')) {
      ++p;
      const bool neg = p < end && *p == '-';
      if (p < end && (*p == '+' || *p == '-')) ++p;
      // number has already checked the text, so only exponent digits remain. Growth stops near
      // 1e9, so huge exponents cannot overflow int64 yet still decide the sign of the sum.
      for (; p < end; ++p) {
        if (exponent < 1'000'000'000) exponent = exponent * 10 + (*p - '0');
      }
      if (neg) exponent = -exponent;
    }
    return order + exponent <= 0;
  }

  const unsigned char* begin_;
  const unsigned char* p_;
  const unsigned char* end_;
  Handler& h_;
  std::uint32_t max_open_;
  // The number of arrays and objects open right now; it is the depth passed with each event.
  std::uint32_t open_ = 0;
  std::string scratch_;
};

// ---- a value tree

class TreeBuilder final : public Handler {
 public:
  // Node strings point either into the input text or into `arena`. A deque keeps earlier strings
  // in place when a new one is added at the back.
  explicit TreeBuilder(std::deque<std::string>& arena) : arena_(arena) {}

  // Valid only after a successful read; attach sets it when a value completes with no container
  // open.
  Node root;

  void null_value(std::uint32_t) override { attach(Node{}); }
  void boolean(bool v, std::uint32_t) override {
    Node n;
    n.t = Node::Bool;
    n.b = v;
    attach(std::move(n));
  }
  void uint(std::uint64_t v, std::uint32_t) override {
    Node n;
    n.t = Node::UInt;
    n.u = v;
    attach(std::move(n));
  }
  void sint(std::int64_t v, std::uint32_t) override {
    Node n;
    n.t = Node::SInt;
    n.i = v;
    attach(std::move(n));
  }
  void real(double v, std::uint32_t) override {
    Node n;
    n.t = Node::F64;
    n.f = v;
    attach(std::move(n));
  }
  void string(std::string_view s, bool transient, std::uint32_t) override {
    Node n;
    n.t = Node::Str;
    // Only escaped strings are copied into the arena; the others keep viewing the input.
    n.s = transient ? keep(s) : s;
    attach(std::move(n));
  }
  void begin_array(std::uint32_t) override {
    Frame& f = stack_.emplace_back();
    f.node.t = Node::Arr;
  }
  void end_array() override {
    Node n = std::move(stack_.back().node);
    stack_.pop_back();
    attach(std::move(n));
  }
  void begin_object(std::uint32_t) override {
    Frame& f = stack_.emplace_back();
    f.object = true;
  }
  // The key waits in the frame until its value arrives, and then attach pairs them.
  void key(std::string_view k, bool transient) override { stack_.back().key = transient ? keep(k) : k; }
  // Members are stable-sorted by key, which makes repeats adjacent, so one pass finds them.
  // Returning false drops the partial object and the Reader stops. The Map stores keys and values
  // interleaved: kids[0] is a key, kids[1] its value, and so on.
  bool end_object() override {
    auto entries = std::move(stack_.back().entries);
    stack_.pop_back();
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t k = 1; k < entries.size(); ++k)
      if (entries[k].first == entries[k - 1].first) return false;
    Node n;
    n.t = Node::Map;
    n.kids.reserve(entries.size() * 2);
    for (auto& [key, value] : entries) {
      Node kn;
      kn.t = Node::Str;
      kn.s = key;
      n.kids.push_back(std::move(kn));
      n.kids.push_back(std::move(value));
    }
    attach(std::move(n));
    return true;
  }

 private:
  // One open container: an array collects children in node.kids, while an object collects pairs in
  // entries, with key holding the latest key.
  struct Frame {
    bool object = false;
    Node node;
    std::string_view key;
    std::vector<std::pair<std::string_view, Node>> entries;
  };

  std::string_view keep(std::string_view s) { return arena_.emplace_back(s); }

  // Places a finished value in the innermost open container, or makes it the root when no
  // container is open.
  void attach(Node&& n) {
    if (stack_.empty()) {
      root = std::move(n);
      return;
    }
    Frame& f = stack_.back();
    if (f.object) f.entries.emplace_back(f.key, std::move(n));
    else f.node.kids.push_back(std::move(n));
  }

  std::deque<std::string>& arena_;
  std::vector<Frame> stack_;
};

// ---- canonical text straight from the reader
//
// Arrays are written where they stand; an object's members are written into
// buffers of their own and laid out in key order when the object closes. Every
// byte of every buffer ends in the output exactly once, so the bytes counted as
// they are produced are the length of the canonical text: once the count passes
// the limit nothing more is written, while reading goes on (a later syntax error
// or repeated key still decides).
class CanonicalWriter final : public Handler {
 public:
  // Only a reference to limits is kept, so the Limits object must outlive the writer.
  explicit CanonicalWriter(const Limits& limits) : limits_(limits) {}

  // Complete only while the byte count stays within max_bytes; canonicalize hands it out only on
  // Ok.
  std::string root;
  // Set when any value's depth exceeds max_depth; reading goes on, so a later syntax error still
  // yields Invalid.
  bool too_deep = false;
  bool too_long = false;

  void null_value(std::uint32_t depth) override { scalar(depth, "null"); }
  void boolean(bool v, std::uint32_t depth) override { scalar(depth, v ? "true" : "false"); }
  void uint(std::uint64_t v, std::uint32_t depth) override {
    std::string s;
    append_uint(s, v);
    scalar(depth, s);
  }
  void sint(std::int64_t v, std::uint32_t depth) override {
    std::string s;
    append_sint(s, v);
    scalar(depth, s);
  }
  void real(double v, std::uint32_t depth) override {
    std::string s;
    append_float(s, v);
    scalar(depth, s);
  }
  void string(std::string_view v, bool, std::uint32_t depth) override {
    begin_value(depth);
    // Once too_long is set, escaping is skipped; the string goes uncounted, but the total is
    // already over the limit.
    if (too_long) return;
    std::string s;
    append_string(s, v);
    emit(s);
  }
  void begin_array(std::uint32_t depth) override {
    begin_value(depth);
    // target() is evaluated before the push, so the frame records the parent's slot (the root, the
    // parent array's text or the last member's text), and the array's bytes are appended there
    // directly.
    stack_.push_back(Frame{false, true, {}, target()});
    emit("[");
  }
  void end_array() override {
    emit("]");
    stack_.pop_back();
  }
  void begin_object(std::uint32_t depth) override {
    begin_value(depth);
    stack_.push_back(Frame{true, true, {}, target()});
    // The brace is only counted here; the object's text is written as a whole in end_object, after
    // its members are sorted.
    count(1);  // "{"
  }
  // The member's comma, quoted key and colon are counted now, in text order, though they are
  // written later, so the running total equals the final length. The key is copied because a
  // transient view dies at the next event.
  void key(std::string_view k, bool) override {
    Frame& f = stack_.back();
    if (!f.first) count(1);  // ","
    f.first = false;
    std::string quoted;
    append_string(quoted, k);
    count(quoted.size() + 1);  // the key and ":"
    f.members.push_back(Member{std::string(k), {}});
  }
  // Sorting and the duplicate check run even when the text is too long, so a repeated key still
  // makes the text Invalid. For example, {"b":1,"a":2} is laid out as {"a":2,"b":1}.
  bool end_object() override {
    count(1);  // "}"
    Frame f = std::move(stack_.back());
    stack_.pop_back();
    std::stable_sort(f.members.begin(), f.members.end(), [](const Member& a, const Member& b) { return a.key < b.key; });
    for (std::size_t k = 1; k < f.members.size(); ++k)
      if (f.members[k].key == f.members[k - 1].key) return false;
    if (too_long) return true;
    // f.out points into the parent's slot recorded at begin_object; the parent has added nothing
    // since, because this object was its open child.
    std::string& out = *f.out;
    out.push_back('{');
    for (std::size_t k = 0; k < f.members.size(); ++k) {
      if (k) out.push_back(',');
      append_string(out, f.members[k].key);
      out.push_back(':');
      out += f.members[k].text;
    }
    out.push_back('}');
    return true;
  }

 private:
  struct Member {
    std::string key;   // as read (unescaped): the sort key
    std::string text;  // the canonical text of the value
  };
  struct Frame {
    bool object;
    bool first;
    std::vector<Member> members;
    std::string* out;  // where the container's own text goes
  };

  // Where the text of the next value goes.
  std::string* target() {
    if (stack_.empty()) return &root;
    Frame& f = stack_.back();
    if (f.object) return &f.members.back().text;
    return f.out;
  }

  // Puts commas between array elements only; object members get their separators when the object
  // is laid out.
  void begin_value(std::uint32_t depth) {
    if (depth > limits_.max_depth) too_deep = true;
    if (!stack_.empty() && !stack_.back().object) {
      Frame& f = stack_.back();
      if (!f.first) emit(",");
      f.first = false;
    }
  }

  void scalar(std::uint32_t depth, std::string_view text) {
    begin_value(depth);
    emit(text);
  }

  // total_ counts every byte of the canonical text, whether written or not; once it passes
  // max_bytes, too_long stays set.
  void count(std::size_t n) {
    total_ += n;
    if (total_ > limits_.max_bytes) too_long = true;
  }

  void emit(std::string_view s) {
    count(s.size());
    if (!too_long) target()->append(s);
  }

  const Limits& limits_;
  std::vector<Frame> stack_;
  std::size_t total_ = 0;
};

// ---- canonical text of a tree

// The length of a text without holding it: the part of std::string's interface
// that the tree writer uses, counting instead of storing.
struct TextCount {
  std::size_t n = 0;
  std::size_t size() const { return n; }
  void push_back(char) { ++n; }
  // Matches the std::string::append(str, pos, count) form that put_string calls; only the length
  // matters here.
  void append(std::string_view, std::size_t, std::size_t len) { n += len; }
  TextCount& operator+=(std::string_view s) {
    n += s.size();
    return *this;
  }
};

// A string with its escapes, between quotes, into a text or a count.
template <class Out>
void put_string(Out& out, std::string_view utf8) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('"');
  std::size_t run = 0;  // start of the bytes copied unchanged
  for (std::size_t k = 0; k < utf8.size(); ++k) {
    const auto b = static_cast<unsigned char>(utf8[k]);
    // Bytes from 0x20 up, other than the quote and backslash (UTF-8 multibyte bytes included),
    // stay in the current run and are copied later in one append.
    if (b >= 0x20 && b != '"' && b != '\\') continue;
    out.append(utf8, run, k - run);
    run = k + 1;
    switch (b) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case 0x08: out += "\\b"; break;
      case 0x09: out += "\\t"; break;
      case 0x0a: out += "\\n"; break;
      case 0x0c: out += "\\f"; break;
      case 0x0d: out += "\\r"; break;
      default:
        out += "\\u00";
        out.push_back(kHex[b >> 4]);
        out.push_back(kHex[b & 0x0f]);
    }
  }
  out.append(utf8, run, utf8.size() - run);
  out.push_back('"');
}

// A number, formatted by `format` into a text; a count takes the length of a
// scratch text (numbers are short).
template <class Out, class Format>
void put_number(Out& out, Format format) {
  // A real string receives the digits directly. TextCount cannot hold text, so the number is
  // formatted into a short scratch string and only its length is added.
  if constexpr (std::is_same_v<Out, std::string>) {
    format(out);
  } else {
    std::string text;
    format(text);
    out += text;
  }
}

// The canonical text of a tree into `out` (a text or a count); false once it
// passes `cap`.
template <class Out>
bool write_tree(const Node& n, Out& out, std::size_t cap) {
  switch (n.t) {
    case Node::Nil: out += "null"; break;
    case Node::Bool: out += n.b ? "true" : "false"; break;
    case Node::UInt: put_number(out, [&](std::string& s) { append_uint(s, n.u); }); break;
    case Node::SInt: put_number(out, [&](std::string& s) { append_sint(s, n.i); }); break;
    case Node::F32: case Node::F64: put_number(out, [&](std::string& s) { append_float(s, n.f); }); break;
    case Node::Str:
      // Escaping never shortens a string, so if the raw bytes plus two quotes exceed the room left
      // under cap, the string cannot fit and is never copied. std::min keeps the subtraction from
      // wrapping when out is already past cap.
      if (n.s.size() + 2 > cap - std::min(cap, out.size())) return false;  // too long before any copy
      put_string(out, n.s);
      break;
    case Node::Arr:
      out.push_back('[');
      for (std::size_t k = 0; k < n.kids.size(); ++k) {
        if (k) out.push_back(',');
        if (!write_tree(n.kids[k], out, cap)) return false;
      }
      out.push_back(']');
      break;
    case Node::Map:
      out.push_back('{');
      // Map kids alternate key and value; the test k + 1 < size stops before an unpaired last kid.
      for (std::size_t k = 0; k + 1 < n.kids.size(); k += 2) {
        if (k) out.push_back(',');
        put_string(out, n.kids[k].s);
        out.push_back(':');
        if (!write_tree(n.kids[k + 1], out, cap)) return false;
      }
      out.push_back('}');
      break;
    default: break;  // not a JSON value: never built by the JSON readers
  }
  // Nested calls have already checked their own parts; this check catches scalars and brackets
  // that pushed the size past cap.
  return out.size() <= cap;
}

}  // namespace

std::string Fault::text() const {
  if (line == 0) return what;
  return what + " at line " + std::to_string(line) + " column " + std::to_string(column);
}

// On failure `out` is left untouched, though `arena` may already hold strings copied during the
// read.
bool parse(std::string_view text, Node& out, std::deque<std::string>& arena, Fault& fault, std::uint32_t max_open) {
  TreeBuilder tree(arena);
  Reader reader(text, tree, max_open);
  if (!reader.document()) {
    fault = std::move(reader.fault);
    return false;
  }
  out = std::move(tree.root);
  return true;
}

Canonical canonicalize(std::string_view text, std::string& out, const Limits& limits, Fault* fault) {
  CanonicalWriter writer(limits);
  Reader reader(text, writer, limits.max_open);
  // The reader finishes the whole text before the writer's flags are looked at, which gives
  // Invalid priority over TooDeep and TooLong.
  if (!reader.document()) {
    if (fault) *fault = std::move(reader.fault);
    return Canonical::Invalid;
  }
  if (writer.too_deep) return Canonical::TooDeep;
  if (writer.too_long) return Canonical::TooLong;
  out = std::move(writer.root);
  return Canonical::Ok;
}

// Walks only the values: for a Map, a step of 2 starting at index 1 skips the keys. Example: [[1]]
// with max_depth 1 recurses into [1] with 0 left; that array is not empty, so its 1 sits at depth
// 2 and the result is false.
bool within_depth(const Node& value, std::uint32_t max_depth) {
  if (value.t != Node::Arr && value.t != Node::Map) return true;
  if (value.kids.empty()) return true;
  if (max_depth == 0) return false;  // its elements stand one level deeper
  const std::size_t step = value.t == Node::Map ? 2 : 1;
  for (std::size_t k = step - 1; k < value.kids.size(); k += step)
    if (!within_depth(value.kids[k], max_depth - 1)) return false;
  return true;
}

Canonical canonical_of(const Node& value, std::string& out, const Limits& limits) {
  // Depth is checked over the whole tree first, so a tree that is both too deep and too long
  // reports TooDeep.
  if (!within_depth(value, limits.max_depth)) return Canonical::TooDeep;
  std::string text;
  if (!write_tree(value, text, limits.max_bytes)) return Canonical::TooLong;
  out = std::move(text);
  return Canonical::Ok;
}

std::size_t canonical_size(const Node& value, std::size_t cap) {
  TextCount count;
  // Returns cap + 1 to signal overflow, which is why cap must stay below SIZE_MAX.
  return write_tree(value, count, cap) ? count.n : cap + 1;
}

void append_string(std::string& out, std::string_view utf8) { put_string(out, utf8); }

void append_uint(std::string& out, std::uint64_t v) {
  // 24 bytes hold the 20 digits of the largest uint64, and also the 20 characters of
  // -9223372036854775808 below.
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

void append_sint(std::string& out, std::int64_t v) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

void append_float(std::string& out, double v) {
  // The sign comes from signbit, so -0.0 keeps its minus sign. The magnitude is then laid out
  // according to p, the position of the decimal point returned by shortest_digits.
  if (std::signbit(v)) out.push_back('-');
  v = std::fabs(v);
  if (v == 0) {
    out += "0.0";
    return;
  }
  const auto [digits, p] = ov::mp::shortest_digits(v);
  const long k = static_cast<long>(digits.size());
  // p <= 16 limits plain integers to 16 digits before `.0`; larger values switch to exponent form.
  if (k <= p && p <= 16) {
    out += digits;
    out.append(static_cast<std::size_t>(p - k), '0');
    out += ".0";
  } else if (0 < p && p < k && p <= 16) {
    out.append(digits, 0, static_cast<std::size_t>(p));
    out.push_back('.');
    out.append(digits, static_cast<std::size_t>(p));
  } else if (-5 < p && p <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-p), '0');
    out += digits;
  } else {
    // Example: 2.5e20 has the digits 25 and p = 21, giving 2.5e20; a single digit drops the point,
    // as in 1e300.
    out.push_back(digits[0]);
    if (k > 1) {
      out.push_back('.');
      out.append(digits, 1);
    }
    out.push_back('e');
    out += std::to_string(p - 1);
  }
}

}  // namespace ov::codec::json_text
