"""orvane: native core of the package.

Two CPython extension modules, built against the stable ABI of CPython 3.11:

- ``orvane.numeric``: numerical toolkit on plain Python values, and the codec
  of the request protocol (canonical method bodies, SQL-source batches).
- ``orvane.engine``: embedded, in-memory property-graph engine.

Import them explicitly (``import orvane.numeric``); importing ``orvane`` alone
loads neither extension. ``orvane.client`` holds the exceptions the engine
raises when it refuses an operation.
"""

__all__: list[str] = []
