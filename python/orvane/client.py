"""Client-side exception layer of the orvane package.

The engine (``orvane.engine``) turns each refusal into one of the exceptions
below. It imports this module at the first refusal of the process, looks the
class up by name on every refusal, and calls it with two positional arguments:

- ``code``: the refusal code, an upper-case ``str`` such as
  ``"INVALID_ARGUMENT"``, or ``"INTERNAL"`` for a refusal it cannot classify;
- ``message``: the text after the code, a ``str`` (possibly empty), or
  ``None`` when the refusal was a bare code.

``RESULT_TOO_LARGE`` refusals raise :class:`ResultTooLargeError`; every other
code raises :class:`EngineResponseError`. The class names and the two-argument
call are the contract with the engine: renaming a class or changing its
constructor makes the engine fall back to ``RuntimeError``.
"""

from __future__ import annotations

__all__ = ["EngineResponseError", "ResultTooLargeError"]


class EngineResponseError(Exception):
    """The engine refused an operation.

    ``code`` is the refusal code and ``message`` the refusal's text, or
    ``None`` when the engine gave the code alone. ``str()`` renders the
    refusal as the engine wrote it: ``"CODE: message"``, or ``"CODE"``.
    """

    code: str
    message: str | None

    def __init__(self, code: str, message: str | None = None) -> None:
        # args keeps both values so the exception pickles and copies faithfully.
        super().__init__(code, message)
        self.code = code
        self.message = message

    def __str__(self) -> str:
        if self.message is None:
            return self.code
        return f"{self.code}: {self.message}"

    def __repr__(self) -> str:
        return f"{type(self).__name__}({self.code!r}, {self.message!r})"


class ResultTooLargeError(EngineResponseError):
    """The engine refused to build a result beyond its size bound (``RESULT_TOO_LARGE``)."""
