"""The embedded graph engine as Python sees it: module, classes, construction,
the six operations, refusals and their exceptions."""

import gc
import sys
import threading

import pytest

import orvane.engine as engine
from orvane.client import EngineResponseError
from orvane.engine import Engine

HANDLES = [
    ("GraphOps", "graph_ops"), ("Query", "query"), ("Txn", "txn"), ("Finance", "finance"),
    ("Datascience", "datascience"), ("Mining", "mining"), ("Graphlearn", "graphlearn"), ("Pipeline", "pipeline"),
    ("Timeseries", "timeseries"), ("Blob", "blob"), ("Kv", "kv"), ("Rdf", "rdf"), ("Streaming", "streaming"),
    ("Broker", "broker"), ("Channels", "channels"), ("Jobs", "jobs"), ("Statechart", "statechart"),
    ("WasmUdf", "wasm_udf"), ("SqliteFile", "sqlite_file"), ("Identity", "identity"), ("Rbac", "rbac"),
    ("AdminCtl", "admin_ctl"), ("ClusterCtl", "cluster_ctl"), ("Modality", "modality"), ("Longtail", "longtail"),
]
WARNING = ('ov-pyengine: Engine(persist_dir=":memory:") \u2014 explicit ephemeral choice, running IN-MEMORY ONLY. '
           "Nothing durable; all graph state is lost on process exit.\n")


def memory_engine(**kwargs):
    return Engine(persist_dir=":memory:", **kwargs)


def refusal(excinfo):
    err = excinfo.value
    return type(err), err.code, err.message


# ---- module and classes ----

def test_module_publishes_classes_in_order():
    assert engine.__engine__ == "ov-pyengine"
    assert engine.__all__ == ["Engine"] + [name for name, _ in HANDLES] + ["__engine__"]
    for name in engine.__all__[:-1]:
        cls = getattr(engine, name)
        assert cls.__module__ == "orvane.engine" and cls.__qualname__ == name


@pytest.mark.parametrize("name", ["Engine"] + [name for name, _ in HANDLES])
def test_classes_cannot_be_subclassed(name):
    with pytest.raises(TypeError):
        type("Sub", (getattr(engine, name),), {})


@pytest.mark.parametrize("name", [name for name, _ in HANDLES])
def test_handles_cannot_be_created_from_python(name):
    with pytest.raises(TypeError, match=rf"^cannot create 'orvane.engine.{name}' instances$"):
        getattr(engine, name)()


def test_engine_signature_and_methods():
    assert Engine.__text_signature__ == "(persist_dir=None, agent_id=None, tenant=None)"
    assert Engine.add_node.__text_signature__ == "($self, graph, node_id, properties_msgpack)"
    assert Engine.get_node_properties.__text_signature__ == "($self, graph, node_id, agent_id=None)"
    assert Engine.kv.__text_signature__ == "($self)"
    e = memory_engine()
    assert not hasattr(e, "__dict__")


@pytest.mark.parametrize("cls_name,accessor", HANDLES)
def test_accessors_return_new_handles_of_their_class(cls_name, accessor):
    e = memory_engine()
    a, b = getattr(e, accessor)(), getattr(e, accessor)()
    assert type(a) is getattr(engine, cls_name) and a is not b
    assert cls_name in type(a).__doc__ or accessor in type(a).__doc__


def test_accessors_take_no_arguments():
    with pytest.raises(TypeError):
        memory_engine().kv(1)


def test_handles_keep_the_registry_alive():
    e = memory_engine()
    e.create_graph("g")
    e.add_node("g", "n", b"\x80")
    kv = e.kv()
    del e
    gc.collect()
    assert kv is not None  # the handle is a holder of the shared state; nothing crashes on release
    del kv


# ---- construction ----

def test_memory_engine_writes_one_warning_line_each_time(capfd):
    memory_engine()
    memory_engine()
    assert capfd.readouterr().err == WARNING * 2


@pytest.mark.parametrize("kwargs", [{}, {"persist_dir": None}])
def test_missing_persist_dir_is_refused(kwargs):
    with pytest.raises(EngineResponseError) as excinfo:
        Engine(**kwargs)
    assert excinfo.value.code == "INVALID_ARGUMENT"
    assert excinfo.value.message.startswith("persist_dir is required (no silent default, BUG-PE-003) \u2014 pass "
                                            'persist_dir=":memory:" to explicitly opt into ephemeral')


@pytest.mark.parametrize("value,shown", [("", '""'), (":MEMORY:", '":MEMORY:"'), (" :memory:", '" :memory:"'),
                                         ('/tmp/a"b\n', '"/tmp/a\\"b\\n"')])
def test_other_persist_dirs_are_refused_with_the_value_quoted(value, shown):
    with pytest.raises(EngineResponseError) as excinfo:
        Engine(persist_dir=value)
    assert excinfo.value.code == "INVALID_ARGUMENT"
    assert excinfo.value.message.startswith(f"persist_dir={shown} was given but ov-pyengine has no durable storage")


def test_argument_conversion_comes_first():
    with pytest.raises(TypeError):
        Engine(persist_dir=":memory:", agent_id=5)
    with pytest.raises(TypeError) as excinfo:
        Engine(tenant=5)  # reported before the missing persist_dir
    assert "while processing 'tenant'" in getattr(excinfo.value, "__notes__", [])


# ---- operations ----

def test_fresh_engine_holds_the_commons_graph():
    e = memory_engine()
    e.add_node("__commons__", "n", b"\x80")
    assert e.node_count("__commons__") == 1
    with pytest.raises(EngineResponseError) as excinfo:
        e.create_graph("__commons__")
    assert refusal(excinfo) == (EngineResponseError, "INVALID_ARGUMENT", "Graph '__commons__' already exists")


def test_graphs_and_nodes():
    e = memory_engine()
    e.create_graph("g")
    assert e.node_count("g") == 0 and e.node_count("nope") == 0
    assert e.has_node("nope", "n") is False
    for call in (lambda: e.get_node_properties("nope", "n"), lambda: e.add_node("nope", "n", b"")):
        with pytest.raises(EngineResponseError) as excinfo:
            call()
        assert refusal(excinfo) == (EngineResponseError, "INVALID_ARGUMENT", "graph 'nope' not found")
    e.add_node("g", "a", b"\x01")
    e.add_node("g", "a", b"\x02\xff")  # last write wins, count stays 1
    assert e.node_count("g") == 1
    assert e.get_node_properties("g", "a") == b"\x02\xff"
    assert e.has_node("g", "a") is True and e.has_node("g", "b") is False
    assert e.get_node_properties("g", "b") is None


@pytest.mark.parametrize("value,stored", [(b"not msgpack \xc1", b"not msgpack \xc1"), (b"", b""),
                                          ([1, 2, 3], b"\x01\x02\x03"), (bytearray(b"\x90"), b"\x90")])
def test_blobs_are_stored_byte_for_byte(value, stored):
    e = memory_engine()
    e.add_node("__commons__", "n", value)
    assert e.get_node_properties("__commons__", "n") == stored


@pytest.mark.parametrize("value,error", [("text", TypeError), ([256], OverflowError), ([1, "x"], TypeError), (5, TypeError)])
def test_bad_blobs_are_refused(value, error):
    with pytest.raises(error):
        memory_engine().add_node("__commons__", "n", value)


@pytest.mark.parametrize("name", ["foreign-source:", "foreign-source:x"])
def test_reserved_graph_names(name):
    with pytest.raises(EngineResponseError) as excinfo:
        memory_engine().create_graph(name)
    assert refusal(excinfo) == (EngineResponseError, "RESERVED_GRAPH_NAME",
                                "graph names starting with 'foreign-source:' are reserved for non-graph RBAC resources")


@pytest.mark.parametrize("name", ["foreign-source", "Foreign-source:x", "", "g ", "G"])
def test_ordinary_graph_names(name):
    e = memory_engine()
    e.create_graph(name)
    assert e.node_count(name) == 0


def test_names_are_compared_byte_for_byte():
    e = memory_engine()
    for name in ("g", "g ", "G"):
        e.create_graph(name)
        e.add_node(name, name, b"")
    assert [e.node_count(n) for n in ("g", "g ", "G")] == [1, 1, 1]


def test_engines_share_no_graphs():
    a, b = memory_engine(), memory_engine()
    a.create_graph("g")
    assert b.node_count("g") == 0
    b.create_graph("g")  # no clash


# ---- bootstrap ----

def test_bootstrap_needs_an_idle_engine():
    e = memory_engine()
    handle = e.rbac()
    with pytest.raises(EngineResponseError) as excinfo:
        e.bootstrap_system_identity("root")
    assert refusal(excinfo) == (EngineResponseError, "ACCESS_DENIED", "identity bootstrap requires an idle engine")
    del handle
    gc.collect()
    e.bootstrap_system_identity("root")
    with pytest.raises(EngineResponseError):
        e.bootstrap_system_identity("root")  # no longer pending


# ---- concurrency ----

def test_threads_lose_no_node():
    e = memory_engine()
    for k in range(4):
        e.create_graph(f"g{k}")
    errors = []

    def writer(t):
        try:
            for i in range(500):
                g = f"g{i % 4}"
                e.add_node(g, f"{t}-{i}", bytes([i % 256]))
                assert e.get_node_properties(g, f"{t}-{i}") == bytes([i % 256])
                e.has_node(g, "x")
                e.node_count(g)
        except Exception as exc:  # collected and reported by the main thread
            errors.append(exc)

    threads = [threading.Thread(target=writer, args=(t,)) for t in range(8)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert errors == []
    assert sum(e.node_count(f"g{k}") for k in range(4)) == 8 * 500


# ---- access and visibility ----

def blob(mapping):
    import msgpack
    return msgpack.packb(mapping)


def test_reads_without_a_principal_are_not_checked():
    e = memory_engine()
    e.add_node("__commons__", "n", blob({"_owner": "bob", "_visibility": "private"}))
    assert e.get_node_properties("__commons__", "n") is not None
    assert e.has_node("__commons__", "n") is True


def test_unknown_principal_may_not_read_or_write():
    e = memory_engine(agent_id="alice")
    for call, right in ((lambda: e.get_node_properties("__commons__", "n"), "Read"),
                        (lambda: e.has_node("__commons__", "n"), "Read"),
                        (lambda: e.add_node("__commons__", "n", b""), "Write"),
                        (lambda: e.create_graph("g"), "Write")):
        with pytest.raises(EngineResponseError) as excinfo:
            call()
        assert excinfo.value.code == "ACCESS_DENIED"
        assert excinfo.value.message.startswith(f"verified principal lacks {right} access to graph '")
    assert e.node_count("__commons__") == 0  # not filtered, not checked


def test_per_call_principal_overrides_the_engine_one():
    e = memory_engine()
    e.add_node("__commons__", "n", b"\x80")
    with pytest.raises(EngineResponseError):
        e.get_node_properties("__commons__", "n", agent_id="mallory")
    assert e.get_node_properties("__commons__", "n", agent_id=None) == b"\x80"


def test_system_identity_reads_and_writes_everything():
    e = memory_engine()
    e.bootstrap_system_identity("root")
    e.add_node("__commons__", "n", blob({"_owner": "bob", "_visibility": "private"}))
    assert e.get_node_properties("__commons__", "n", agent_id="root") is not None
    system = memory_engine(agent_id="root")
    system.bootstrap_system_identity("root")
    system.create_graph("g")
    system.add_node("g", "n", b"\x80")
    assert system.get_node_properties("g", "n") == b"\x80"


def test_bootstrap_is_refused_during_a_call_on_another_thread():
    e = memory_engine()
    e.create_graph("g")
    results = []
    big = bytes(8 * 1024 * 1024)

    def writer():
        for _ in range(20):
            e.add_node("g", "n", big)

    t = threading.Thread(target=writer)
    t.start()
    while t.is_alive():
        try:
            e.bootstrap_system_identity("root")
            results.append("ok")
            break
        except RuntimeError as exc:
            results.append(str(exc))
        except EngineResponseError as exc:
            results.append(exc.message)
    t.join()
    assert set(results) <= {"ok", "Already borrowed", "identity bootstrap requires an idle engine"}


# ---- refusals without the client module ----

CLIENT_MISSING = """
import sys
sys.modules["orvane.client"] = None  # the import fails
from orvane.engine import Engine
e = Engine(persist_dir=":memory:")
for call in (lambda: e.get_node_properties("nope", "n"), lambda: e.create_graph("__commons__")):
    try:
        call()
    except RuntimeError as exc:
        print(type(exc).__name__, exc)
del sys.modules["orvane.client"]
import orvane.client  # importable now; the engine does not try again
try:
    e.get_node_properties("nope", "n")
except RuntimeError as exc:
    print(type(exc).__name__, exc)
"""

CLIENT_REPLACED = """
import orvane.client as client
class Recorder(Exception):
    pass
client.EngineResponseError = Recorder
from orvane.engine import Engine
e = Engine(persist_dir=":memory:")
try:
    e.get_node_properties("nope", "n")
except Recorder as exc:
    print(exc.args)
client.EngineResponseError = "not a class"
try:
    e.get_node_properties("nope", "n")
except RuntimeError as exc:
    print(type(exc).__name__, exc)
class NotAnError:
    def __init__(self, code, message):
        pass
client.EngineResponseError = NotAnError
try:
    e.get_node_properties("nope", "n")
except TypeError as exc:
    print(type(exc).__name__, exc)
"""


@pytest.mark.parametrize("script,expected", [
    (CLIENT_MISSING, ["RuntimeError INVALID_ARGUMENT: graph 'nope' not found",
                      "RuntimeError INVALID_ARGUMENT: Graph '__commons__' already exists",
                      "RuntimeError INVALID_ARGUMENT: graph 'nope' not found"]),
    (CLIENT_REPLACED, ["('INVALID_ARGUMENT', \"graph 'nope' not found\")",
                       "RuntimeError INVALID_ARGUMENT: graph 'nope' not found",
                       "TypeError exceptions must derive from BaseException"]),
])
def test_refusals_follow_the_client_module(script, expected):
    import subprocess
    child = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, timeout=60)
    assert child.returncode == 0, child.stderr
    assert child.stdout.splitlines() == expected
