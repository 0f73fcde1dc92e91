"""Beside one printer's settings: the machine's printers, the default one,
the library's version, a reset to the printer's defaults, and a job's own
DEVMODE from an edit."""

import pytest

import printer_settings as ps


def test_the_printers_and_the_default_one(printer):
    names = ps.printers()
    assert "Virtual Printer" in names and len(set(names)) == len(names)
    assert ps.default_printer() in names
    with ps.Printer() as default:
        assert default.name == ps.default_printer()
        assert repr(default) == f"<printer_settings.Printer {default.name!r}>"
        default["jpeg-quality"] = 58
        with ps.Printer(default.name) as same:
            assert same["jpeg-quality"] == 58


def test_the_version_is_the_librarys():
    assert ps.__version__ == ps.library_version()
    assert all(part.isdigit() for part in ps.__version__.split("."))


def test_reset_brings_the_devmode_settings_back_and_keeps_the_registrys(printer):
    printer.reset()
    with printer.snapshot() as s:
        defaults = dict(s)
    printer.update({"jpeg-quality": 13, "orientation": "landscape", "header-text": "kept"})
    assert printer.reset() is True
    with printer.snapshot() as s:
        assert dict(s) == defaults
    assert printer["header-text"] == "kept"
    assert printer.reset() is False, "already the default"


def test_a_jobs_devmode_stores_nothing(printer):
    printer["jpeg-quality"] = 20
    with printer.edit() as e:
        e["jpeg-quality"] = 90
        job = e.job_devmode()
        with ps.Snapshot.from_bytes(job) as s:
            assert s["jpeg-quality"] == 90 and s.has_private_record
        assert e.job_devmode() == job, "each call merges anew, alike"
        e["jpeg-quality"] = 91
        assert e.job_devmode() != job
        assert printer["jpeg-quality"] == 20, "neither stored nor announced"
    assert printer["jpeg-quality"] == 91, "the edit still commits"


def test_a_closed_edit_gives_no_job_devmode(printer):
    e = printer.edit()
    e.close()
    with pytest.raises(ValueError, match="is closed$"):
        e.job_devmode()
