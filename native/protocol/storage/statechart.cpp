// Parameters of the statechart operation: one field `op` naming what to do with
// a statechart (define, instantiate, send an event, read a state, list).
//
// The definition is opaque MessagePack bytes, never decoded; contexts and event
// payloads are lenient JSON values (a later duplicate key wins, NaN and the
// infinities become null). `expected_version` is the caller's own claim and is
// not compared with anything here. Each operation's record may arrive as a map
// (keys that name no field are skipped with their values) or as the sequence of
// its values, whose trailing defaulted and optional fields may be left off.
#include "protocol/storage/storage.hpp"

namespace ov::protocol::storage {

using namespace ov::codec;

namespace {

constexpr std::uint8_t kBody = kSeqForm;  // map or sequence, unknown keys skipped

// Defaulted fields are always written: a missing JSON value as nil, a missing
// optional as nil; both may be left off the end of a sequence.
constexpr Field kDefineFields[] = {{"def_msgpack", &t_bin}};
constexpr Field kInstantiateFields[] = {
    {"def_id", &t_str},
    {"context", &t_plain_json, Presence::Default},
};
constexpr Field kSendEventFields[] = {
    {"instance_id", &t_str},
    {"event", &t_str},
    {"payload", &t_plain_json, Presence::Default},
    {"expected_version", &t_opt_u64, Presence::Default},  // caller's claim
};
constexpr Field kGetStateFields[] = {{"instance_id", &t_str}};
constexpr Field kListFields[] = {{"def_id", &t_opt_str, Presence::Default}};

constexpr Record kDefine{"Define", "StatechartOp", kDefineFields, kBody};
constexpr Record kInstantiate{"Instantiate", "StatechartOp", kInstantiateFields, kBody};
constexpr Record kSendEvent{"SendEvent", "StatechartOp", kSendEventFields, kBody};
constexpr Record kGetState{"GetState", "StatechartOp", kGetStateFields, kBody};
constexpr Record kList{"List", "StatechartOp", kListFields, kBody};

// Every operation holds a record: a bare name is refused as a unit variant.
constexpr Variant kOps[] = {
    {"Define", {}, Form::Struct, nullptr, &kDefine},
    {"Instantiate", {}, Form::Struct, nullptr, &kInstantiate},
    {"SendEvent", {}, Form::Struct, nullptr, &kSendEvent},
    {"GetState", {}, Form::Struct, nullptr, &kGetState},
    {"List", {}, Form::Struct, nullptr, &kList},
};

}  // namespace

constinit const Enum kStatechartOp{"StatechartOp", Repr::External, {}, {}, kOps};

namespace {

constexpr Type t_statechart_op{.k = K::Enum, .enm = &kStatechartOp};
constexpr Field kStatechartFields[] = {{"op", &t_statechart_op}};

}  // namespace

constinit const Record kStatechart{"Statechart", "Method", kStatechartFields, kDenyUnknown};

}  // namespace ov::protocol::storage
