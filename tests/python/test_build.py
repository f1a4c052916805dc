"""The installed package: both extensions on the stable ABI, and the client exceptions."""

from __future__ import annotations

import copy
import importlib
import importlib.metadata
import pathlib
import pickle
import subprocess
import sys

import pytest

import orvane
from orvane import client
from orvane.client import EngineResponseError, ResultTooLargeError

SOURCE_PACKAGE = pathlib.Path(__file__).resolve().parents[2] / "python" / "orvane"


@pytest.mark.parametrize("name", ["orvane.numeric", "orvane.engine"])
def test_extension_imports_from_installed_package(name):
    module = importlib.import_module(name)
    path = pathlib.Path(module.__file__)
    assert module.__name__ == name
    assert path.name == name.rsplit(".", 1)[1] + ".abi3.so"
    assert path.parent == pathlib.Path(orvane.__file__).parent
    # The tests exercise the installed build, never the source checkout.
    assert path.parent.resolve() != SOURCE_PACKAGE


def test_wheel_is_tagged_for_the_311_stable_abi():
    wheel = importlib.metadata.distribution("orvane").read_text("WHEEL")
    tags = [line.split(":", 1)[1].strip() for line in wheel.splitlines() if line.startswith("Tag:")]
    assert tags, wheel
    assert all(tag.startswith("cp311-abi3-") for tag in tags), tags


def test_package_import_loads_no_extension():
    probe = (
        "import sys, orvane; "
        "print(orvane.__all__, 'orvane.numeric' in sys.modules, 'orvane.engine' in sys.modules)"
    )
    out = subprocess.run([sys.executable, "-c", probe], check=True, capture_output=True, text=True)
    assert out.stdout.split() == ["[]", "False", "False"]


def test_numeric_publishes_method_body_codec():
    import orvane.numeric as numeric

    assert numeric.__method_body_codec__ == "ov/method-body/v1"


def test_client_exports_exactly_the_refusal_classes():
    assert sorted(client.__all__) == ["EngineResponseError", "ResultTooLargeError"]
    for name in client.__all__:
        assert isinstance(getattr(client, name), type)


def test_engine_response_error_carries_code_and_message():
    err = EngineResponseError("INVALID_ARGUMENT", "graph 'g' not found")
    assert isinstance(err, Exception)
    assert err.code == "INVALID_ARGUMENT"
    assert err.message == "graph 'g' not found"
    assert err.args == ("INVALID_ARGUMENT", "graph 'g' not found")
    assert str(err) == "INVALID_ARGUMENT: graph 'g' not found"
    with pytest.raises(EngineResponseError) as info:
        raise err
    assert info.value is err


def test_engine_response_error_bare_code_and_empty_message_differ():
    bare = EngineResponseError("CONFLICT", None)
    assert bare.message is None
    assert str(bare) == "CONFLICT"
    empty = EngineResponseError("INVALID_ARGUMENT", "")
    assert empty.message == ""
    assert str(empty) == "INVALID_ARGUMENT: "


def test_result_too_large_error_is_an_engine_response_error():
    err = ResultTooLargeError("RESULT_TOO_LARGE", "result exceeds 1000 rows")
    assert issubclass(ResultTooLargeError, EngineResponseError)
    assert err.code == "RESULT_TOO_LARGE"
    assert err.message == "result exceeds 1000 rows"
    with pytest.raises(EngineResponseError):
        raise err


@pytest.mark.parametrize("cls", [EngineResponseError, ResultTooLargeError])
@pytest.mark.parametrize("message", ["ACCESS_DENIED: lacks Read", "", None])
def test_refusal_survives_pickle_and_copy(cls, message):
    err = cls("ACCESS_DENIED", message)
    for clone in (pickle.loads(pickle.dumps(err)), copy.copy(err)):
        assert type(clone) is cls
        assert (clone.code, clone.message) == ("ACCESS_DENIED", message)
        assert str(clone) == str(err)


def test_refusal_classes_require_a_code():
    with pytest.raises(TypeError):
        EngineResponseError()  # type: ignore[call-arg]
