"""The binding over the stand-in's default printer: values by name in their
Python types, the schema, papers, header and footer, edits and snapshots."""

import pytest

import printer_settings as ps


def test_schema_lists_every_setting_with_its_type():
    entries = ps.schema()
    by_name = {s.name: s for s in entries}
    assert len(by_name) == len(entries)
    assert by_name["jpeg-quality"].type == "integer"
    assert by_name["jpeg-quality"].clamps
    assert (by_name["jpeg-quality"].clamp_minimum, by_name["jpeg-quality"].clamp_maximum) == (1, 100)
    assert by_name["image-format"].values["tiff"] == 2
    assert by_name["ftp-password"].secret and by_name["ftp-password"].text_units == "utf-16"
    assert by_name["header-text"].store == "registry"
    assert by_name["header-text"].text_units == "ansi-bytes"
    assert not by_name["print-quality"].writable
    assert ps.find_setting("page-size").type == "paper"


@pytest.mark.parametrize("name, value, reads", [
    ("jpeg-quality", 90, 90),
    ("jpeg-quality", 250, 100),  # clamped by the library
    ("image-format", "tiff", "tiff"),
    ("image-format", 3, "pdf"),
    ("image-format", 77, 77),  # a number without a name stays a number
    ("overwrite-existing-file", True, True),
    ("overwrite-existing-file", False, False),
    ("redirect-offset-x", -15, -15),
    ("ftp-directory", "/incoming/\u00e9t\u00e9 \u4e2d", "/incoming/\u00e9t\u00e9 \u4e2d"),
    ("header-text", "Page &p", "Page &p"),
    ("force-excel-page", True, True),
    ("orientation", "landscape", "landscape"),
])
def test_values_round_trip_in_their_types(printer, name, value, reads):
    printer[name] = value
    got = printer[name]
    assert got == reads and type(got) is type(reads)


def test_papers_add_select_and_delete(printer):
    paper_id = printer.add_paper("binding paper", 1000, 2000)
    papers = {p.name: p for p in printer.papers()}
    assert papers["binding paper"].id == paper_id
    assert (papers["binding paper"].width, papers["binding paper"].height) == (1000, 2000)
    printer.select_paper("binding paper")
    assert printer["page-size"] == "binding paper"
    assert printer.number("page-size") == paper_id
    printer["page-size"] = 257
    assert printer["page-size"] == "test page 1s"
    printer.delete_paper("binding paper")
    assert "binding paper" not in {p.name for p in printer.papers()}
    with pytest.raises(ps.NoSuchPaper):
        printer.delete_paper("binding paper")


def test_header_and_footer_as_records(printer):
    printer.footer = ps.PageBand("Confidential", "Arial", 9, 5, 12)
    assert printer.footer == ps.PageBand("Confidential", "Arial", 9, 5, 12)
    assert printer["footer-bottom-margin"] == 12
    with pytest.raises(ps.OutOfRange):
        printer.header = ps.PageBand("x", "y", 40000, 0, 0)


def test_every_setting_reads(printer):
    values = printer.settings()
    assert set(values) == {s.name for s in ps.schema()}


def test_an_edit_commits_everything_it_set_when_the_block_ends(printer):
    printer["jpeg-quality"] = 10
    with printer.edit() as e:
        e["jpeg-quality"] = 90
        e["image-format"] = "pdf"
        e["ftp-directory"] = "/out/\u00e9t\u00e9"
        e["jpeg-progressive"] = True
        assert e["jpeg-quality"] == 90
        assert printer["jpeg-quality"] == 10, "nothing stored before the block ends"
        with pytest.raises(ps.NotInDevMode):
            e["header-text"] = "x"
    assert printer["jpeg-quality"] == 90
    assert printer["image-format"] == "pdf"
    assert printer["ftp-directory"] == "/out/\u00e9t\u00e9"
    assert printer["jpeg-progressive"] is True
    with printer.snapshot() as snap:
        printer["jpeg-quality"] = 20
        assert snap["jpeg-quality"] == 90, "the snapshot answers from its one read"
        assert snap["image-format"] == "pdf"
        with pytest.raises(TypeError):
            snap["jpeg-quality"] = 1


def test_an_edit_that_raises_stores_nothing(printer):
    printer["jpeg-quality"] = 30
    with pytest.raises(RuntimeError):
        with printer.edit() as e:
            e["jpeg-quality"] = 95
            raise RuntimeError("abandon")
    assert printer["jpeg-quality"] == 30
