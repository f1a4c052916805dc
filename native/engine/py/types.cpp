// The 26 classes of the module: `Engine` and the 25 domain handles. All share
// one instance layout; handles carry no operations of their own and cannot be
// created from Python. Type objects are built once per process.
#include <array>
#include <string>

#include "engine/py/instance.hpp"

namespace ov::engine::py {

Use::Use(Instance& inst, bool exclusive) : inst_(inst), exclusive_(exclusive) {
  // Example: with borrow at 2, a shared use makes it 3 and an exclusive use is refused; with
  // borrow at -1, every further use is refused.
  long seen = inst_.borrow.load();
  if (exclusive) {
    // The exclusive use succeeds only from idle. 0 becomes -1 in a single compare-exchange, so two
    // exclusive callers cannot both win.
    ok_ = seen == 0 && inst_.borrow.compare_exchange_strong(seen, -1);
    if (!ok_) PyErr_SetString(PyExc_RuntimeError, "Already borrowed");
    return;
  }
  // On failure compare_exchange_weak reloads seen, so the loop retries with the fresh count. It
  // stops as soon as the count turns negative.
  while (seen >= 0 && !inst_.borrow.compare_exchange_weak(seen, seen + 1)) {
  }
  ok_ = seen >= 0;
  if (!ok_) PyErr_SetString(PyExc_RuntimeError, "Already mutably borrowed");
}

Use::~Use() {
  if (!ok_) return;
  // An exclusive use was the only holder, so storing 0 undoes its -1.
  if (exclusive_) inst_.borrow.store(0);
  else inst_.borrow.fetch_sub(1);
}

namespace {

void dealloc(PyObject* self) {
  PyTypeObject* type = Py_TYPE(self);
  // Deleting the record drops only this object's shares of the registry and authority. Other
  // Engines or handles that hold them keep them alive.
  delete reinterpret_cast<PyInstance*>(self)->inst;  // releases registry, then authority, then texts
  auto free = reinterpret_cast<freefunc>(PyType_GetSlot(type, Py_tp_free));
  free(self);
  // Instances of a heap type hold a reference to their type, so that reference is dropped once the
  // memory is freed.
  Py_DECREF(type);
}

struct HandleClass {
  const char* name;      // class name
  const char* accessor;  // Engine method that returns one
};

constexpr std::array<HandleClass, 25> kHandles = {{
    {"GraphOps", "graph_ops"}, {"Query", "query"}, {"Txn", "txn"}, {"Finance", "finance"},
    {"Datascience", "datascience"}, {"Mining", "mining"}, {"Graphlearn", "graphlearn"}, {"Pipeline", "pipeline"},
    {"Timeseries", "timeseries"}, {"Blob", "blob"}, {"Kv", "kv"}, {"Rdf", "rdf"}, {"Streaming", "streaming"},
    {"Broker", "broker"}, {"Channels", "channels"}, {"Jobs", "jobs"}, {"Statechart", "statechart"},
    {"WasmUdf", "wasm_udf"}, {"SqliteFile", "sqlite_file"}, {"Identity", "identity"}, {"Rbac", "rbac"},
    {"AdminCtl", "admin_ctl"}, {"ClusterCtl", "cluster_ctl"}, {"Modality", "modality"}, {"Longtail", "longtail"},
}};

std::string handle_doc(const HandleClass& h) {
  return std::string("One in-process handle to the `") + h.accessor +
         "` surface, sharing the SAME registry + authority the `Engine` it was accessed from carries "
         "(obtained with `PyEngine::" + h.accessor + "()`).\n\nThe handle is a shared clone: it never copies "
         "registry or policy state.";
}

PyTypeObject* make_type(const char* qualified, const char* doc, PyType_Slot* extra, bool instantiable) {
  // Eight slots cover the two fixed ones, up to five extra and the terminator; Engine passes two
  // extra (new and methods).
  std::array<PyType_Slot, 8> slots{};
  std::size_t n = 0;
  slots[n++] = {Py_tp_dealloc, reinterpret_cast<void*>(&dealloc)};
  slots[n++] = {Py_tp_doc, const_cast<char*>(doc)};
  for (PyType_Slot* s = extra; s && s->slot; ++s) slots[n++] = *s;
  slots[n] = {0, nullptr};
  // Every class has the same basic size, an object header plus the record pointer, so instance_of
  // works on an object of any of them.
  PyType_Spec spec{qualified, static_cast<int>(sizeof(PyInstance)), 0,
                   static_cast<unsigned>(Py_TPFLAGS_DEFAULT | (instantiable ? 0 : Py_TPFLAGS_DISALLOW_INSTANTIATION)),
                   slots.data()};
  return reinterpret_cast<PyTypeObject*>(PyType_FromSpec(&spec));
}

}  // namespace

// Defined with the Engine's methods.
PyType_Slot* engine_slots();
const char* engine_doc();

PyTypeObject* engine_type() {
  // The function-local static is created on the first call only; engine_doc and engine_slots are
  // read just that once.
  static PyTypeObject* type = make_type("orvane.engine.Engine", engine_doc(), engine_slots(), true);
  return type;
}

std::size_t handle_count() { return kHandles.size(); }
const char* handle_class_name(std::size_t index) { return kHandles[index].name; }

PyTypeObject* handle_type(std::size_t index) {
  // The type keeps a pointer to its qualified name, so the names live as long as the process.
  static std::array<PyTypeObject*, 25> types{};
  static std::array<std::string, 25> names, docs;
  // Each class is built lazily by index. A failed make_type leaves its entry null, so a later call
  // tries again.
  if (!types[index]) {
    docs[index] = handle_doc(kHandles[index]);
    names[index] = std::string("orvane.engine.") + kHandles[index].name;
    types[index] = make_type(names[index].c_str(), docs[index].c_str(), nullptr, false);
  }
  return types[index];
}

PyObject* wrap(PyTypeObject* type, std::unique_ptr<Instance> inst) {
  auto alloc = reinterpret_cast<allocfunc>(PyType_GetSlot(type, Py_tp_alloc));
  PyObject* self = alloc(type, 0);
  if (!self) return nullptr;
  // Ownership passes from the unique_ptr to the object only after allocation succeeds; if alloc
  // fails, the unique_ptr still deletes the record.
  reinterpret_cast<PyInstance*>(self)->inst = inst.release();
  return self;
}

}  // namespace ov::engine::py
