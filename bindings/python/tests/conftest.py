"""The tests run over a stand-in machine of their own: a fresh machine file
in a temporary directory, named before the library first reads it."""

import os
import sys

import pytest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), ".."))


@pytest.fixture(scope="session", autouse=True)
def machine_file(tmp_path_factory):
    path = tmp_path_factory.mktemp("machine") / "machine.db"
    os.environ["PRINTER_SETTINGS_MACHINE"] = str(path)
    yield path


@pytest.fixture
def printer(machine_file):
    from printer_settings import Printer
    with Printer("Virtual Printer") as p:
        yield p
