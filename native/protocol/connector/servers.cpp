// The server registry: register one server under a name (where it is reached,
// a JSON text describing its resources carried as given, how long the
// registration lives, its transport and whether it should run), and page
// through the registered servers after a cursor that names the last server of
// the previous page with the registry revision and digest it was read from.
//
// Names, URLs and the resources text are carried unchanged, with no bound or
// alphabet; the page size has no bound beyond 16 bits.
#include "protocol/connector/fleet.hpp"

namespace ov::protocol::connector {

using namespace ov::codec;

namespace {

constexpr Variant kTransports[] = {{"unspecified"}, {"stdio"}, {"streamable_http"}, {"sse"}, {"http"}};
constexpr Variant kDesiredStates[] = {{"enabled"}, {"disabled"}};

}  // namespace

constinit const Enum kServerTransport{"ServerTransport", Repr::External, {}, {}, kTransports};
constinit const Type t_server_transport{.k = K::Enum, .enm = &kServerTransport};
constinit const Enum kDesiredServerState{"DesiredServerState", Repr::External, {}, {}, kDesiredStates};
constinit const Type t_desired_server_state{.k = K::Enum, .enm = &kDesiredServerState};

namespace {

constexpr Field kCursorFields[] = {
    {"after_name", &t_str},
    {"registry_revision", &t_u64},
    {"registry_digest", &t_hex32},
};

}  // namespace

constinit const Record kRegisteredServerCursor{"RegisteredServerCursor", {}, kCursorFields};
constinit const Type t_registered_server_cursor{.k = K::Record, .rec = &kRegisteredServerCursor};

namespace {

constexpr Type t_opt_u16{K::Opt, &t_u16};
constexpr Type t_opt_cursor{K::Opt, &t_registered_server_cursor};
// Both may be left out, also off the end of the sequence form; nil is none.
constexpr Field kListRequestFields[] = {
    {"limit", &t_opt_u16, Presence::Default},
    {"cursor", &t_opt_cursor, Presence::Default},
};

}  // namespace

constinit const Record kRegisteredServerListRequest{"RegisteredServerListRequest", {}, kListRequestFields};
constinit const Type t_registered_server_list_request{.k = K::Record, .rec = &kRegisteredServerListRequest};

namespace {

// A missing resources text is the empty text.
constexpr Field kRegisterFields[] = {
    {"name", &t_str},
    {"url", &t_str},
    {"resources_json", &t_str, Presence::Default},
    {"ttl_secs", &t_u64},
    // A missing transport is `unspecified` and a missing desired state `enabled`,
    // the first value of each; nil itself is refused by the enumeration's reader.
    {.name = "transport", .type = &t_server_transport, .presence = Presence::Default, .preset = "\xab" "unspecified"},
    {.name = "desired", .type = &t_desired_server_state, .presence = Presence::Default, .preset = "\xa7" "enabled"},
};
constexpr Field kListFields[] = {{"request", &t_registered_server_list_request}};

}  // namespace

// Maps only, unknown keys refused.
constinit const Record kRegisterServer{"RegisterServer", "Method", kRegisterFields, kDenyUnknown};
constinit const Record kListRegisteredServers{"ListRegisteredServers", "Method", kListFields, kDenyUnknown};

}  // namespace ov::protocol::connector
