// Actions, effects and resources: the vocabulary shared by grants, role
// definitions and access requests.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace ov::engine {

// The action of a request and of a grant: Read = 0, Write = 1, Admin = 2.
enum class AccessAction : std::uint8_t { Read, Write, Admin };
using GrantAction = AccessAction;

enum class AccessDecision : std::uint8_t { Deny, Allow, AllowByElevation };

// One access question: may `principal` perform `action` on graph `graph`?
// `now_ms` is wall-clock milliseconds since the Unix epoch (see now_ms()).
struct AccessRequest {
  std::string_view principal;
  std::string_view graph;
  std::uint64_t now_ms;
  AccessAction action;
};

enum class GrantEffect : std::uint8_t { Allow, Deny };

// What a grant covers. The kind's value is also its rank, narrower kinds higher:
// All 0 < Pattern 1 < Label 2 < Graph 3. `text` is empty for All.
enum class ResourceKind : std::uint8_t { All, Pattern, Label, Graph };

struct GrantResource {
  ResourceKind kind = ResourceKind::All;
  std::string text;  // the pattern, label or graph name; unused for All

  static GrantResource all() { return {}; }
  static GrantResource pattern(std::string p) { return {ResourceKind::Pattern, std::move(p)}; }
  static GrantResource label(std::string l) { return {ResourceKind::Label, std::move(l)}; }
  static GrantResource graph(std::string g) { return {ResourceKind::Graph, std::move(g)}; }

  // Same kind, and the same text when the kind carries one.
  friend bool operator==(const GrantResource& a, const GrantResource& b) {
    return a.kind == b.kind && (a.kind == ResourceKind::All || a.text == b.text);
  }
};

}  // namespace ov::engine
