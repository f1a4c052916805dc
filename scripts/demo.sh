#!/usr/bin/env bash
# Set up (if needed) and run a short demonstration of the native modules.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"
scripts/setup.sh
# Run from outside the checkout so the installed package is the one imported.
cd "$ROOT/examples"
exec "$ROOT/.venv/bin/python" demo.py
