// Parameters of ParseFile and ParseFiles. The path is any text (the empty one
// included) and the payloads are opaque bytes: a bin, the bytes of a str, or an
// array of integers 0 to 255, always written back as bin.
#include "protocol/retrieval/retrieval.hpp"

namespace ov::protocol::retrieval {

using namespace ov::codec;

namespace {

constexpr Field kParseFileFields[] = {
    {"file_path", &t_str},
    {"source", &t_bin},
};
constexpr Field kParseFilesFields[] = {
    {"files_msgpack", &t_bin},
};

}  // namespace

constinit const Record kParseFile{"ParseFile", "Method", kParseFileFields, kDenyUnknown};
constinit const Record kParseFiles{"ParseFiles", "Method", kParseFilesFields, kDenyUnknown};

}  // namespace ov::protocol::retrieval
