"""Short tour of the orvane native modules.

Prints what the installed build offers; calls are guarded so the tour keeps
working while features land. Needs nothing beyond the package itself.
"""

from __future__ import annotations

import orvane.engine as engine
import orvane.numeric as numeric


def public_names(module) -> list[str]:
    names = getattr(module, "__all__", None)
    if names is None:
        names = [n for n in dir(module) if not n.startswith("__")]
    return list(names)


def fixstr(text: str) -> bytes:
    data = text.encode()
    return bytes([0xA0 | len(data)]) + data


def frame(method: str, params: bytes | None = None) -> bytes:
    """A request frame written out by hand: the envelope, then the operation."""
    entries = [
        fixstr("id") + bytes([0x07]),
        fixstr("graph") + fixstr("g"),
        fixstr("auth_token") + fixstr("t"),
        fixstr("agent_id") + bytes([0xC0]),
        fixstr("method") + fixstr(method),
    ]
    if params is not None:
        entries.append(fixstr("params") + params)
    return bytes([0x80 | len(entries)]) + b"".join(entries)


def show_request_bodies() -> None:
    examples = {
        "Ping": frame("Ping"),
        # AddNode with the id given as bin and the properties as a list of integers.
        "AddNode": frame("AddNode", bytes([0x82, 0xA7]) + b"node_id" + bytes([0xC4, 2]) + b"ab"
                         + fixstr("properties_msgpack") + bytes([0x91, 0xCC, 0x80])),
        "AddNode without params": frame("AddNode"),
    }
    for label, data in examples.items():
        try:
            body = numeric._canonical_request_body(data)
            print(f"canonical body of {label}: {body.hex()}")
        except ValueError as exc:  # the demo shows refusals rather than stopping
            print(f"{label} refused: {exc}")


def show_engine() -> None:
    e = engine.Engine(persist_dir=":memory:")  # writes its in-memory warning line to standard error
    e.create_graph("people")
    e.add_node("people", "ada", bytes([0x81, 0xA4]) + b"name" + bytes([0xA3]) + b"Ada")  # {"name": "Ada"}
    print("node_count(people) =", e.node_count("people"))
    print("get_node_properties(people, ada) =", e.get_node_properties("people", "ada"))
    print("has_node(people, bob) =", e.has_node("people", "bob"))
    try:
        e.get_node_properties("nowhere", "ada")
    except Exception as exc:  # the client module's EngineResponseError
        print("refused:", type(exc).__name__, exc)


def main() -> None:
    print("orvane.numeric:", numeric.__file__)
    print("orvane.engine: ", engine.__file__)
    print("method body codec:", numeric.__method_body_codec__)

    for attr in ("__kernel__", "__sql_source_codec__", "__sql_source_limits__"):
        if hasattr(numeric, attr):
            print(f"numeric.{attr} = {getattr(numeric, attr)!r}")
    if hasattr(engine, "__engine__"):
        print(f"engine.__engine__ = {engine.__engine__!r}")

    if hasattr(numeric, "_canonical_request_body"):
        show_request_bodies()

    if hasattr(numeric, "eye"):
        print("numeric.eye(2) =", numeric.eye(2))
    if hasattr(engine, "Engine"):
        show_engine()

    print("numeric public names:", len(public_names(numeric)))
    print("engine public names: ", len(public_names(engine)))


if __name__ == "__main__":
    main()
