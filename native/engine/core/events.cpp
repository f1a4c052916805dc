/*
 * Keeps one process-wide event consumer behind a mutex; callers copy its shared pointer under the
 * lock and run the sink unlocked, so a replacement never frees a sink mid-call.
 */
#include "engine/core/events.hpp"

#include <memory>
#include <mutex>

namespace ov::engine {

namespace {

std::mutex sink_mutex;
std::shared_ptr<const EventSink> sink;  // replaced as a whole; readers keep their copy

std::shared_ptr<const EventSink> current() {
  std::lock_guard lock(sink_mutex);
  return sink;
}

}  // namespace

void set_event_sink(EventSink s) {
  auto next = s.consume ? std::make_shared<const EventSink>(std::move(s)) : nullptr;
  std::lock_guard lock(sink_mutex);
  sink = std::move(next);
}

bool event_enabled(Level level, std::string_view target) {
  const auto s = current();
  // No sink gives false; a sink without an enabled test accepts every level and target.
  return s && (!s->enabled || s->enabled(level, target));
}

void emit_event(const Event& event) {
  const auto s = current();
  if (s && (!s->enabled || s->enabled(event.level, event.target))) s->consume(event);
}

}  // namespace ov::engine
