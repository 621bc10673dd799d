"""Runs a Python script when the modules it needs are installed; otherwise ends with
status 77, which CTest reports as skipped.
    python3 tests/python/si_installe.py numpy,scipy,matplotlib SCRIPT [ARGUMENTS...]"""
import importlib
import runpy
import sys

for module in sys.argv[1].split(","):
    try:
        importlib.import_module(module)
    except ImportError as e:
        print("skipped: %s (Debian: python3-%s)" % (e, module))
        sys.exit(77)
sys.argv = sys.argv[2:]
runpy.run_path(sys.argv[0], run_name="__main__")
