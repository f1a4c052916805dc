"""The documents as a newcomer meets them: every Python example of README.md runs as
written against the installed package, the examples cover the toolkit, the request
codec and the engine, and docs/ARCHITECTURE.md keeps its lines readable."""

from __future__ import annotations

import re
import subprocess
import sys
from pathlib import Path

import pytest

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


def test_architecture_lines_are_at_most_1000_characters():
    lengths = [len(line) for line in ARCHITECTURE.read_text(encoding="utf-8").split("\n")]
    longest = max(lengths)
    assert longest <= 1000, f"line {lengths.index(longest) + 1} has {longest} characters"
