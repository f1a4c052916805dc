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
        # {"method": "Ping", "params": nil}, written out by hand.
        frame = (
            bytes([0x82, 0xA6]) + b"method" + bytes([0xA4]) + b"Ping"
            + bytes([0xA6]) + b"params" + bytes([0xC0])
        )
        try:
            body = numeric._canonical_request_body(frame)
            print("canonical body of Ping:", bytes(body).hex())
        except Exception as exc:  # the demo shows refusals rather than stopping
            print("canonical body of Ping refused:", type(exc).__name__, exc)

    if hasattr(numeric, "eye"):
        print("numeric.eye(2) =", numeric.eye(2))
    if hasattr(engine, "Engine"):
        print("engine.Engine is available")

    print("numeric public names:", len(public_names(numeric)))
    print("engine public names: ", len(public_names(engine)))


if __name__ == "__main__":
    main()
