// `Engine`: construction and its six operations. Arguments are converted with
// the interpreter lock held; the work against the core runs with it released;
// refusals are turned into exceptions only after every engine lock is released.
#include <cstdio>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <utility>

#include "binding/binding.hpp"
#include "engine/py/instance.hpp"
#include "msgpack/text.hpp"

namespace ov::engine::py {

namespace {

using ov::py::Signature;

constexpr std::string_view kPlanReference = "docs/ENGINE_PLAN.md §4.2";

std::string debug_quoted(std::string_view s) {
  std::string out;
  ov::mp::append_debug_quoted(out, s);
  return out;
}

// ---- construction ----

constexpr const char* kCtorParams[] = {"persist_dir", "agent_id", "tenant"};
// The trailing number is the count of required arguments. It is 0 here, so all three constructor
// parameters may be left out; the read signatures use 2, which leaves agent_id optional.
constexpr Signature kCtorSig{"Engine", kCtorParams, 0};

PyObject* engine_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
  return ov::py::guard([&]() -> PyObject* {
    PyObject* a[3];
    // bind fills a[] in parameter order. Any binding or conversion failure returns nullptr with
    // the Python exception already set.
    if (!ov::py::bind(kCtorSig, args, kwargs, a)) return nullptr;
    std::optional<std::string> persist_dir, agent_id, tenant;
    if (!ov::py::arg_opt_str(a[0], "persist_dir", persist_dir) || !ov::py::arg_opt_str(a[1], "agent_id", agent_id) ||
        !ov::py::arg_opt_str(a[2], "tenant", tenant))
      return nullptr;
    // Only the literal ":memory:" passes. A missing persist_dir and any other value are both
    // refused before any instance state is allocated.
    if (!persist_dir)
      return raise_refusal(
          "INVALID_ARGUMENT: persist_dir is required (no silent default, BUG-PE-003) \u2014 pass "
          "persist_dir=\":memory:\" to explicitly opt into ephemeral in-memory storage, or a real directory once "
          "the durability lane (" + std::string(kPlanReference) + ") wires it.");
    if (*persist_dir != ":memory:")
      return raise_refusal(
          "INVALID_ARGUMENT: persist_dir=" + debug_quoted(*persist_dir) +
          " was given but ov-pyengine has no durable storage wiring yet (Wave 0 defers this to the durability "
          "hoist, " + std::string(kPlanReference) + "). Refusing to start rather than silently discarding the "
          "path and running in-memory-only (BUG-PE-003) \u2014 pass persist_dir=\":memory:\" until the "
          "durability lane lands, or this Engine is not what you want.");
    // The notice goes to stderr and is flushed at once, so it appears even if the process ends
    // soon after.
    std::fputs("ov-pyengine: Engine(persist_dir=\":memory:\") \u2014 explicit ephemeral choice, running IN-MEMORY "
               "ONLY. Nothing durable; all graph state is lost on process exit.\n", stderr);
    std::fflush(stderr);
    // Each Engine gets a registry and authority of its own; the accessor handles made from it
    // share these same pointers.
    auto inst = std::make_unique<Instance>();
    inst->agent_id = std::move(agent_id);
    inst->tenant = std::move(tenant);
    inst->registry = std::make_shared<GraphRegistry>();
    inst->authority = std::make_shared<EmbeddedAuthority>();
    return wrap(type, std::move(inst));
  });
}

// ---- operations ----

// What a call keeps of the instance while the interpreter lock is released.
struct CallState {
  // These are copies of the id and of the shared pointers. The call therefore keeps the authority
  // and registry alive by itself while the interpreter lock is released.
  std::optional<std::string> asserted;
  std::shared_ptr<EmbeddedAuthority> authority;
  std::shared_ptr<GraphRegistry> registry;
};

CallState call_state(const Instance& inst) { return {inst.agent_id, inst.authority, inst.registry}; }

// The principal of a call: the per-call agent id, else the engine's asserted one.
const std::optional<std::string>& principal(const CallState& st, const std::optional<std::string>& per_call) {
  // Example: a per-call agent_id of "bob" overrides an engine built with agent_id "alice". With no
  // per-call id, "alice" is used. With neither, there is no principal and no access check.
  return per_call ? per_call : st.asserted;
}

std::string not_found(std::string_view graph) { return "INVALID_ARGUMENT: graph '" + std::string(graph) + "' not found"; }

std::optional<std::string> check_access(const CallState& st, const std::optional<std::string>& who, std::string_view graph,
                                        AccessAction action) {
  // With no principal there is no access check at all, and the call proceeds.
  if (!who) return std::nullopt;
  const AccessDecision d = decide_graph_access(*st.authority, AccessRequest{*who, graph, now_ms(), action});
  // Only an explicit Deny refuses; every other decision lets the call through.
  if (d != AccessDecision::Deny) return std::nullopt;
  // Any action that is neither Read nor Write is reported as Admin in the refusal text.
  const char* right = action == AccessAction::Read ? "Read" : action == AccessAction::Write ? "Write" : "Admin";
  return "ACCESS_DENIED: verified principal lacks " + std::string(right) + " access to graph '" + std::string(graph) + "'";
}

// Runs `body` with the interpreter lock released, then raises its refusal, if any.
template <class F>
std::optional<std::string> unlocked(F&& body) {
  // The interpreter lock is released for the scope of `released` and reacquired when it is
  // destroyed. body therefore must not touch Python objects, and the caller raises the returned
  // refusal once the lock is back.
  ov::py::Unlocked released;
  return body();
}

// Runs `body` on the instance behind `self`, inside the call guard and while the
// instance is in use (exclusively for a change of its authority); nullptr with
// the exception set when the instance cannot be used.
template <class F>
PyObject* in_use(PyObject* self, bool exclusive, F&& body) {
  return ov::py::guard([&]() -> PyObject* {
    // A refused Use has already set RuntimeError, so returning nullptr propagates that exception.
    Instance& inst = instance_of(self);
    Use use(inst, exclusive);
    if (!use) return nullptr;
    return body(inst);
  });
}

// Looks `graph` up under the registry's shared lock. A graph that does not
// exist leaves `record` empty and is no refusal here (each caller answers it);
// otherwise the refusal of `who`'s access, or none with `record` set.
std::optional<std::string> find_graph(const CallState& st, std::string_view graph, const std::optional<std::string>& who,
                                      AccessAction action, std::shared_ptr<GraphRecord>& record) {
  // The shared registry lock is held across the lookup, the access check and the pointer copy, so
  // the entry cannot vanish in between. The copied shared_ptr keeps the graph alive after the lock
  // drops.
  std::shared_lock lock(st.registry->lock);
  const GraphEntry* entry = st.registry->find(graph);
  if (!entry) return std::nullopt;
  // Access is checked only for a graph that exists, so an unknown graph never produces an access
  // refusal.
  if (auto denied = check_access(st, who, graph, action)) return denied;
  record = entry->graph;  // never empty: every entry holds its graph
  return std::nullopt;
}

constexpr const char* kAddParams[] = {"graph", "node_id", "properties_msgpack"};
constexpr Signature kAddSig{"add_node", kAddParams, 3};

PyObject* add_node(PyObject* self, PyObject* args, PyObject* kwargs) {
  return in_use(self, false, [&](Instance& inst) -> PyObject* {
    PyObject* a[3];
    std::string_view graph, node_id;
    std::string blob;
    if (!ov::py::bind(kAddSig, args, kwargs, a) || !ov::py::arg_str(a[0], "graph", graph) ||
        !ov::py::arg_str(a[1], "node_id", node_id) || !ov::py::arg_byte_sequence(a[2], "properties_msgpack", blob))
      return nullptr;
    // The state is copied while the interpreter lock is still held, before the unlocked section
    // reads it.
    const CallState st = call_state(inst);
    const auto refusal = unlocked([&]() -> std::optional<std::string> {
      std::shared_ptr<GraphRecord> record;
      // Writes always use the engine's asserted id, because add_node takes no per-call agent id.
      if (auto denied = find_graph(st, graph, st.asserted, AccessAction::Write, record)) return denied;
      if (!record) return not_found(graph);
      // The blob was copied out of the Python argument while the interpreter lock was held, and it
      // is moved into the graph here.
      record->add_node(node_id, std::move(blob));
      return std::nullopt;
    });
    if (refusal) return raise_refusal(*refusal);
    Py_RETURN_NONE;
  });
}

constexpr const char* kReadParams[] = {"graph", "node_id", "agent_id"};
constexpr Signature kGetSig{"get_node_properties", kReadParams, 2};
constexpr Signature kHasSig{"has_node", kReadParams, 2};

// The shared road of the two reads: the node's blob if the principal may read
// the graph and see the node. `missing_graph_refused` decides whether an unknown
// graph is a refusal (get_node_properties) or simply no node (has_node).
PyObject* read_node(PyObject* self, PyObject* args, PyObject* kwargs, const Signature& sig, bool blob_result) {
  return in_use(self, false, [&](Instance& inst) -> PyObject* {
    PyObject* a[3];
    std::string_view graph, node_id;
    std::optional<std::string> per_call;
    if (!ov::py::bind(sig, args, kwargs, a) || !ov::py::arg_str(a[0], "graph", graph) ||
        !ov::py::arg_str(a[1], "node_id", node_id) || !ov::py::arg_opt_str(a[2], "agent_id", per_call))
      return nullptr;
    const CallState st = call_state(inst);
    Blob visible;
    bool exists = false;
    const auto refusal = unlocked([&]() -> std::optional<std::string> {
      std::shared_ptr<GraphRecord> record;
      if (auto denied = find_graph(st, graph, principal(st, per_call), AccessAction::Read, record)) return denied;
      // Example: get_node_properties on a missing graph refuses with "graph not found", while
      // has_node on the same graph returns False.
      if (!record) return blob_result ? std::optional(not_found(graph)) : std::nullopt;
      // For has_node, an absent node stops here with exists still false, so no blob is fetched.
      if (!blob_result && !record->contains(node_id)) return std::nullopt;
      Blob blob = record->blob(node_id);
      // Visibility is judged on the blob, with both the engine's asserted id and the per-call id.
      // An invisible node leaves exists false and visible empty, so it reads exactly like an
      // absent one.
      if (can_see_properties(*st.authority, st.asserted, per_call, blob.get())) {
        // For has_node, a visible node counts even when its blob is null. For get_node_properties,
        // a null blob leaves exists false and later gives None.
        exists = blob_result ? blob != nullptr : true;
        visible = std::move(blob);
      }
      return std::nullopt;
    });
    if (refusal) return raise_refusal(*refusal);
    if (!blob_result) return PyBool_FromLong(exists);
    if (!visible) Py_RETURN_NONE;
    // The bytes are copied into a new Python bytes object, so visible may be released when the
    // call returns.
    return PyBytes_FromStringAndSize(visible->data(), static_cast<Py_ssize_t>(visible->size()));
  });
}

PyObject* get_node_properties(PyObject* self, PyObject* args, PyObject* kwargs) {
  return read_node(self, args, kwargs, kGetSig, true);
}

PyObject* has_node(PyObject* self, PyObject* args, PyObject* kwargs) {
  return read_node(self, args, kwargs, kHasSig, false);
}

// A shared-use call whose one argument is a text: binds it, then runs `body`
// with the call's state and the text.
template <class F>
PyObject* with_text_argument(PyObject* self, PyObject* args, PyObject* kwargs, const Signature& sig, F&& body) {
  return in_use(self, false, [&](Instance& inst) -> PyObject* {
    PyObject* a[1];
    std::string_view text;
    // The first positional parameter name of the signature doubles as the argument name in
    // conversion errors.
    if (!ov::py::bind(sig, args, kwargs, a) || !ov::py::arg_str(a[0], sig.positional[0], text)) return nullptr;
    return body(call_state(inst), text);
  });
}

constexpr const char* kGraphParam[] = {"graph"};
constexpr Signature kCountSig{"node_count", kGraphParam, 1};

PyObject* node_count(PyObject* self, PyObject* args, PyObject* kwargs) {
  return with_text_argument(self, args, kwargs, kCountSig, [](const CallState& st, std::string_view graph) {
    std::uint64_t count = 0;
    // The result of unlocked is ignored because this body never returns a refusal.
    unlocked([&]() -> std::optional<std::string> {
      // node_count checks no access and takes no principal. An unknown graph leaves count at 0.
      std::shared_lock lock(st.registry->lock);
      if (const GraphEntry* entry = st.registry->find(graph)) count = entry->graph->node_count();
      return std::nullopt;
    });
    return PyLong_FromUnsignedLongLong(count);
  });
}

constexpr const char* kNameParam[] = {"name"};
constexpr Signature kCreateSig{"create_graph", kNameParam, 1};

PyObject* create_graph(PyObject* self, PyObject* args, PyObject* kwargs) {
  return with_text_argument(self, args, kwargs, kCreateSig, [](const CallState& st, std::string_view name) -> PyObject* {
    const auto refusal = unlocked([&]() -> std::optional<std::string> {
      // The exclusive lock is taken because creation changes the registry. The incarnation number
      // is drawn before the access check, so it is used up even when the check then refuses.
      std::unique_lock lock(st.registry->lock);
      const std::uint64_t number = next_local_incarnation();
      if (auto denied = check_access(st, st.asserted, name, AccessAction::Write)) return denied;
      // create's answer, a refusal text or none, is passed straight back through unlocked to be
      // raised.
      return st.registry->create(name, 2, "incarnation:local:" + std::to_string(number), 0);
    });
    if (refusal) return raise_refusal(*refusal);
    Py_RETURN_NONE;
  });
}

constexpr const char* kAgentParam[] = {"agent_id"};
constexpr Signature kBootstrapSig{"bootstrap_system_identity", kAgentParam, 1};

PyObject* bootstrap_system_identity(PyObject* self, PyObject* args, PyObject* kwargs) {
  // The use is exclusive: borrow becomes -1, so no other call on this instance can run during the
  // bootstrap.
  return in_use(self, true, [&](Instance& inst) -> PyObject* {
    PyObject* a[1];
    std::string_view agent_id;
    if (!ov::py::bind(kBootstrapSig, args, kwargs, a) || !ov::py::arg_str(a[0], "agent_id", agent_id)) return nullptr;
    // Only an engine that alone holds its authority may change it: no handle, no call in flight.
    if (inst.authority.use_count() != 1) return raise_refusal("ACCESS_DENIED: identity bootstrap requires an idle engine");
    if (auto refusal = bootstrap(*inst.authority, system_identity(agent_id))) return raise_refusal(*refusal);
    Py_RETURN_NONE;
  });
}

// ---- accessors ----

template <std::size_t I>
PyObject* accessor(PyObject* self, PyObject*) {
  return in_use(self, false, [&](Instance& inst) -> PyObject* {
    // handle_type builds the class on first use. nullptr means creating it failed and the Python
    // exception is set.
    PyTypeObject* type = handle_type(I);
    if (!type) return nullptr;
    // The handle copies the shared pointers. This raises authority.use_count, which keeps
    // bootstrap_system_identity refused for as long as the handle lives.
    auto handle = std::make_unique<Instance>();
    handle->agent_id = inst.agent_id;
    handle->tenant = inst.tenant;
    handle->authority = inst.authority;
    handle->registry = inst.registry;
    return wrap(type, std::move(handle));
  });
}

constexpr const char* kAccessorNames[] = {
    "graph_ops", "query", "txn", "finance", "datascience", "mining", "graphlearn", "pipeline", "timeseries",
    "blob", "kv", "rdf", "streaming", "broker", "channels", "jobs", "statechart", "wasm_udf", "sqlite_file",
    "identity", "rbac", "admin_ctl", "cluster_ctl", "modality", "longtail"};

std::string accessor_doc(std::string_view name) {
  std::string doc = std::string(name) + "($self)\n--\n\nA thin accessor onto the `" + std::string(name) +
                    "` domain surface, whose shape never changes as that surface gains its operations.";
  // Only cluster_ctl gets the extra sentence; every other accessor's doc differs only in its name.
  if (name == "cluster_ctl")
    doc += " An embedded engine is single-process and single-writer by construction, so the real methods of "
           "this surface answer \"not applicable in embedded mode\" rather than administering a cluster.";
  return doc;
}

// The comma fold runs once per index, so each table entry gets its own accessor<I> instantiation
// and with it its own handle class.
template <std::size_t... I>
void add_accessors(PyMethodDef* defs, std::index_sequence<I...>) {
  // The strings are static because PyMethodDef keeps only the c_str pointer, which must stay valid
  // as long as the method table is in use.
  static std::string docs[sizeof...(I)];
  ((docs[I] = accessor_doc(kAccessorNames[I]),
    defs[I] = PyMethodDef{kAccessorNames[I], &accessor<I>, METH_NOARGS, docs[I].c_str()}),
   ...);
}

// The three-argument functions are stored as PyCFunction; METH_KEYWORDS tells the interpreter to
// call them with three arguments again. Casting through void* bridges the two function pointer
// types.
PyCFunction kw(PyObject* (*f)(PyObject*, PyObject*, PyObject*)) {
  return reinterpret_cast<PyCFunction>(reinterpret_cast<void*>(f));
}

PyMethodDef* methods() {
  // The table holds six operations, 25 accessors and one zero sentinel that ends it. The unnamed
  // tail is value-initialised to zero until add_accessors fills entries 6 to 30.
  static PyMethodDef defs[6 + 25 + 1] = {
      {"bootstrap_system_identity", kw(&bootstrap_system_identity), METH_VARARGS | METH_KEYWORDS,
       "bootstrap_system_identity($self, agent_id)\n--\n\nProvisions the System identity on first run. Construction "
       "never grants it implicitly; the engine must be idle (no handle alive)."},
      {"create_graph", kw(&create_graph), METH_VARARGS | METH_KEYWORDS,
       "create_graph($self, name)\n--\n\nCreates an empty graph. Graph creation is not a row read: the read "
       "policy is not consulted (a principal in force needs Write access to the new graph's name)."},
      {"add_node", kw(&add_node), METH_VARARGS | METH_KEYWORDS,
       "add_node($self, graph, node_id, properties_msgpack)\n--\n\nStores the MessagePack properties blob byte "
       "for byte under the node id, replacing an earlier one; the blob is never decoded."},
      {"get_node_properties", kw(&get_node_properties), METH_VARARGS | METH_KEYWORDS,
       "get_node_properties($self, graph, node_id, agent_id=None)\n--\n\nThe node's stored blob, or None both for "
       "an absent node and for one the resolved identity may not see: an invisible row reads like an absent one."},
      {"has_node", kw(&has_node), METH_VARARGS | METH_KEYWORDS,
       "has_node($self, graph, node_id, agent_id=None)\n--\n\nFalse for a graph that does not exist, an absent "
       "node and an invisible node alike."},
      {"node_count", kw(&node_count), METH_VARARGS | METH_KEYWORDS,
       "node_count($self, graph)\n--\n\nThe number of nodes of the graph, not filtered by visibility; 0 for a "
       "graph that does not exist."},
  };
  // The accessor entries are filled on the first call only, so a later call returns the same
  // finished table.
  static bool built = false;
  if (!built) {
    add_accessors(defs + 6, std::make_index_sequence<25>{});
    built = true;
  }
  return defs;
}

}  // namespace

const char* engine_doc() {
  return "Engine(persist_dir=None, agent_id=None, tenant=None)\n--\n\n"
         "One in-process handle to the engine core: the Python-visible counterpart of the engine type "
         "`orvane::embedded::EmbeddedEngine`, without durability.\n\n"
         "It is cheap to share internally (shared registry, shared authority): several Python call sites that "
         "share one `Engine()` instance drive ONE in-process engine with ONE asserted caller identity.";
}

// The slots are static because the Engine type is made from them once. methods() has already
// returned its completed table by the time the array is initialised.
PyType_Slot* engine_slots() {
  static PyType_Slot slots[] = {
      {Py_tp_new, reinterpret_cast<void*>(&engine_new)},
      {Py_tp_methods, methods()},
      {0, nullptr},
  };
  return slots;
}

}  // namespace ov::engine::py
