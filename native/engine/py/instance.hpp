// The record behind `Engine` and every handle class: the asserted agent id, the
// tenant, and shared references to the engine's authority and graph registry.
#pragma once

#include <Python.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "engine/authority/authority.hpp"
#include "engine/core/graph.hpp"

namespace ov::engine::py {

struct Instance {
  std::optional<std::string> agent_id;
  std::optional<std::string> tenant;
  std::shared_ptr<EmbeddedAuthority> authority;
  std::shared_ptr<GraphRegistry> registry;
  // Calls currently using the instance: 0 idle, n > 0 shared uses, -1 one exclusive use.
  std::atomic<long> borrow{0};
};

struct PyInstance {
  PyObject_HEAD
  Instance* inst;
};

inline Instance& instance_of(PyObject* self) { return *reinterpret_cast<PyInstance*>(self)->inst; }

// A shared (or exclusive) use of an instance for the length of a call; raises
// RuntimeError "Already mutably borrowed" / "Already borrowed" when refused.
class Use {
 public:
  Use(Instance& inst, bool exclusive);
  ~Use();
  explicit operator bool() const { return ok_; }

 private:
  Instance& inst_;
  bool exclusive_;
  bool ok_ = false;
};

// Builds the Python object of class `type` around a new record (steals nothing).
PyObject* wrap(PyTypeObject* type, std::unique_ptr<Instance> inst);

// The 26 classes, created once per process.
PyTypeObject* engine_type();
PyTypeObject* handle_type(std::size_t index);
std::size_t handle_count();
const char* handle_class_name(std::size_t index);

// Raises the Python exception for an engine refusal text (the interpreter lock is held).
PyObject* raise_refusal(const std::string& refusal);

}  // namespace ov::engine::py
