// Parameters of IndexRepository: the files as one opaque payload and an optional
// scope describing the repository's refs, file versions and tombstones.
//
// The operation's own params refuse unknown keys; the scope and its elements skip
// them (names and out-of-range indexes alike) and accept the sequence form, in
// which trailing fields with a default may be left out. Ids, refs, paths and
// digests are free text here: nothing ties a version's ref to the scope's refs,
// and duplicate entries stay in place.
#include "protocol/retrieval/retrieval.hpp"

namespace ov::protocol::retrieval {

using namespace ov::codec;

namespace {

constexpr std::uint8_t kLenient = kSeqForm;  // unknown keys skipped with their values

constexpr Variant kRefStatuses[] = {{"live"}, {"deleted"}};
constexpr Type t_ref_status{.k = K::Enum, .enm = &kIndexRefStatus};

constexpr Field kRefFields[] = {
    {"ref_name", &t_str},
    {"revision_id", &t_str},
    {"status", &t_ref_status},
};
constexpr Field kFileVersionFields[] = {
    {"ref_name", &t_str},
    {"path", &t_str},
    {"blob_digest", &t_str},  // any text: no digest form is checked or imposed
};
constexpr Field kTombstoneFields[] = {
    {"ref_name", &t_str},
    {"path", &t_str},
    {"prior_blob_digest", &t_str},
    // May be left off a sequence of three; always written, nil when none.
    {"successor_path", &t_opt_str, Presence::Default},
};

// The caps bound one request's work before any element is read.
constexpr Type t_refs{.k = K::List, .sub = &t_index_ref, .n = 4096};
constexpr Type t_file_versions{.k = K::List, .sub = &t_index_file_version, .n = 262144};
constexpr Type t_tombstones{.k = K::List, .sub = &t_index_tombstone, .n = 262144};

constexpr Field kScopeFields[] = {
    {"repository_id", &t_str},
    {"refs", &t_refs},  // required, may be empty
    {"file_versions", &t_file_versions, Presence::Default},
    {"tombstones", &t_tombstones, Presence::Default},
};

constexpr Type t_opt_scope{K::Opt, &t_index_repository_scope};

constexpr Field kIndexRepositoryFields[] = {
    {"files_msgpack", &t_bin},  // opaque, never decoded here
    {"scope", &t_opt_scope, Presence::Optional},  // absent or nil: no scope; written as nil
};

}  // namespace

constinit const Enum kIndexRefStatus{"IndexRefStatus", Repr::External, {}, {}, kRefStatuses};

constinit const Record kIndexRef{"IndexRef", {}, kRefFields, kLenient};
constinit const Record kIndexFileVersion{"IndexFileVersion", {}, kFileVersionFields, kLenient};
constinit const Record kIndexTombstone{"IndexTombstone", {}, kTombstoneFields, kLenient};
constinit const Record kIndexRepositoryScope{"IndexRepositoryScope", {}, kScopeFields, kLenient};
constinit const Type t_index_ref{.k = K::Record, .rec = &kIndexRef};
constinit const Type t_index_file_version{.k = K::Record, .rec = &kIndexFileVersion};
constinit const Type t_index_tombstone{.k = K::Record, .rec = &kIndexTombstone};
constinit const Type t_index_repository_scope{.k = K::Record, .rec = &kIndexRepositoryScope};

constinit const Record kIndexRepository{"IndexRepository", "Method", kIndexRepositoryFields, kDenyUnknown};

}  // namespace ov::protocol::retrieval
