"""The documents as a newcomer meets them: every Python example of README.md runs as
written against the installed package, the examples cover the toolkit, the request
codec and the engine, the README's claims about argument types, frame boundaries,
SQL-source sizes and principals hold, and docs/ARCHITECTURE.md keeps its lines
readable."""

from __future__ import annotations

import re
import subprocess
import sys
from pathlib import Path

import msgpack
import pytest

import orvane.numeric as num
from orvane.client import EngineResponseError
from orvane.engine import Engine
from orvane.numeric import _canonical_request_body, _canonical_sql_source_json

ROOT = Path(__file__).resolve().parents[2]
README = ROOT / "README.md"
ARCHITECTURE = ROOT / "docs" / "ARCHITECTURE.md"

# The one line each Engine(persist_dir=":memory:") writes to standard error.
ENGINE_WARNING = ('ov-pyengine: Engine(persist_dir=":memory:") \u2014 explicit ephemeral choice, running IN-MEMORY '
                  "ONLY. Nothing durable; all graph state is lost on process exit.")

# What the examples together must show, each as a pattern one block at least matches.
COVERED = {
    "orvane.numeric": re.compile(r"^(import orvane\.numeric|from orvane\.numeric import )", re.M),
    "orvane.engine": re.compile(r"^from orvane\.engine import Engine$", re.M),
    "_canonical_request_body": re.compile(r"_canonical_request_body\("),
    "_canonical_sql_source_json": re.compile(r"_canonical_sql_source_json\("),
}


def python_blocks(text: str) -> list[str]:
    """The contents of every ```python fenced block, in order."""
    return re.findall(r"^```python\n(.*?)^```[ \t]*$", text, re.S | re.M)


BLOCKS = python_blocks(README.read_text(encoding="utf-8"))


def test_block_extraction():
    sample = "text\n```python\nx = 1\n```\n```sh\nls\n```\n```python\ny = 2\nz = 3\n```\n"
    assert python_blocks(sample) == ["x = 1\n", "y = 2\nz = 3\n"]


@pytest.mark.parametrize("name", sorted(COVERED))
def test_examples_cover(name):
    assert any(COVERED[name].search(block) for block in BLOCKS), f"no README example uses {name}"


@pytest.mark.parametrize("index", range(len(BLOCKS)))
def test_example_runs_as_written(index, tmp_path):
    # A fresh interpreter per block, started outside the checkout, as a reader would paste it.
    child = subprocess.run([sys.executable, "-c", BLOCKS[index]], cwd=tmp_path, capture_output=True, text=True,
                           timeout=300)
    assert child.returncode == 0, f"README example {index + 1} failed:\n{BLOCKS[index]}\n{child.stderr}"
    # Engine examples write the in-memory warning; nothing else may reach standard error.
    assert all(line == ENGINE_WARNING for line in child.stderr.splitlines()), child.stderr


def readme_prose() -> str:
    """README.md with every run of white space as one space, so that quotations wrapped
    across lines read as written."""
    return " ".join(README.read_text(encoding="utf-8").split())


def outcome(call):
    """What a call raises, as (class, text), or ("returned", value)."""
    try:
        return "returned", call()
    except Exception as exc:
        return type(exc), str(exc)


# Claims of the README, each as one call and what the package answers. A quoted answer
# (a text) must also appear in README.md, in double quotes, character for character.
CLAIMS = {
    # Array and shape arguments of the wrong type are ValueError; scalar ones TypeError.
    "shape of text": (lambda: num.zeros("3"), ValueError, "shape entries must be integers"),
    "shape of a float": (lambda: num.zeros(2.0), ValueError, "shape must be an integer or a sequence of integers"),
    "array of None": (lambda: num.sum(None), ValueError, "numeric input must contain only real numbers and sequences"),
    "array of a set": (lambda: num.array({1, 2}), ValueError,
                       "numeric input must contain only real numbers and sequences"),
    "axis of text": (lambda: num.sum([1, 2], axis="0"), TypeError, None),
    # The SQL-source JSON codec refuses by size an input within its item limit.
    "JSON text over 1 MiB": (lambda: _canonical_sql_source_json(b" " * 2**20 + b"1", raw_json=True), ValueError,
                             "record exceeds the 1 MiB contract limit"),
    "JSON result over 1 MiB": (lambda: _canonical_sql_source_json(msgpack.packb([0] * 600_000)), ValueError,
                               "SQL source JSON byte limit exceeded"),
    # An empty agent id is a principal, checked and refused, and no bootstrap accepts it.
    "empty principal reads": (lambda: Engine(persist_dir=":memory:", agent_id="").has_node("__commons__", "n"),
                              EngineResponseError,
                              "ACCESS_DENIED: verified principal lacks Read access to graph '__commons__'"),
    "empty principal bootstraps": (lambda: Engine(persist_dir=":memory:").bootstrap_system_identity(""),
                                   EngineResponseError,
                                   "ACCESS_DENIED: bootstrap requires a non-empty System identity with no teams or "
                                   "roles"),
}


@pytest.mark.parametrize("name", sorted(CLAIMS))
def test_claim(name):
    call, raised, text = CLAIMS[name]
    kind, said = outcome(call)
    assert kind is raised, f"{name}: {kind} {said!r}"
    if text is not None:
        assert said == text
        assert f'"{text}"' in readme_prose(), f"README.md does not quote {text!r}"


def test_bytes_after_a_request_frame_are_not_read():
    frame = msgpack.packb({"id": 7, "graph": "g", "auth_token": "t", "agent_id": None, "method": "Ping"})
    assert outcome(lambda: _canonical_request_body(frame + b"garbage\xff")) == ("returned", b"\x81\xa6method\xa4Ping")
    assert '_canonical_request_body(frame + b"garbage\\xff")` returns the body of `frame`' in readme_prose()


def test_a_bootstrapped_name_is_kept_as_given():
    engine = Engine(persist_dir=":memory:", agent_id="carol")
    engine.bootstrap_system_identity(" carol ")
    assert outcome(lambda: engine.create_graph("g")) == (
        EngineResponseError, "ACCESS_DENIED: verified principal lacks Write access to graph 'g'")
    assert outcome(lambda: engine.has_node("__commons__", "n", agent_id=" carol ")) == ("returned", False)
    assert '`" carol "` is not `"carol"`' in readme_prose()


def test_architecture_lines_are_at_most_1000_characters():
    lengths = [len(line) for line in ARCHITECTURE.read_text(encoding="utf-8").split("\n")]
    longest = max(lengths)
    assert longest <= 1000, f"line {lengths.index(longest) + 1} has {longest} characters"
