// The structured event facade: events carry a level, a target and named fields.
// The system installs no consumer; tests (and embedders) may install one.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ov::engine {

enum class Level : std::uint8_t { Error, Warn, Info, Debug, Trace };

struct Event {
  Level level;
  std::string_view target;
  std::vector<std::pair<std::string_view, std::string>> fields;  // in emission order
};

// The consumer of events; none by default. `enabled` says whether events of a
// level and target would be consumed, so that callers can skip costly fields.
struct EventSink {
  std::function<bool(Level, std::string_view target)> enabled;
  std::function<void(const Event&)> consume;
};

void set_event_sink(EventSink sink);  // an empty sink removes the consumer
bool event_enabled(Level level, std::string_view target);
void emit_event(const Event& event);

}  // namespace ov::engine
