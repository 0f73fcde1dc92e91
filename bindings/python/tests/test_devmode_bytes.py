"""Snapshots and edits over given DEVMODE bytes, with no printer: the same
mapping as a printer's, bytes back from an edit, bytes that hold no DEVMODE,
and a DEVMODE without the driver's private record."""

import struct

import pytest

import printer_settings as ps

# DEVMODE's public part: dmSize and dmDriverExtra, 16 bits each.
SIZES_OFFSET = 36


@pytest.fixture
def devmode(printer):
    printer.update({"jpeg-quality": 61, "image-format": "png", "orientation": "landscape"})
    with printer.edit() as e:
        data = e.to_bytes()
    return data


def without_private_record(data):
    size, _ = struct.unpack_from("<HH", data, SIZES_OFFSET)
    public = bytearray(data[:size])
    struct.pack_into("<H", public, SIZES_OFFSET + 2, 0)
    return bytes(public)


@pytest.mark.parametrize("wrap", [bytes, bytearray, memoryview])
def test_a_snapshot_of_bytes_reads_as_the_printers(printer, devmode, wrap):
    with printer.snapshot() as taken, ps.Snapshot.from_bytes(wrap(devmode)) as given:
        assert dict(given) == dict(taken)
        assert given["image-format"] == "png" and given["orientation"] == "landscape"
        assert given.has_private_record


def test_an_edit_of_bytes_gives_them_changed_and_stores_nothing(printer, devmode):
    with ps.Edit.from_bytes(devmode) as e:  # the block's end commits nothing
        e.update({"jpeg-quality": 12, "image-format": "tiff", "page-size": "test page 2s"})
        changed = e.to_bytes()
        with pytest.raises(ps.NotStored):
            e.commit()
    assert len(changed) == len(devmode) and changed != devmode
    with ps.Snapshot.from_bytes(changed) as s:
        assert (s["jpeg-quality"], s["image-format"], s["page-size"]) == (12, "tiff",
                                                                         "test page 2s")
        assert s["orientation"] == "landscape"
    with ps.Snapshot.from_bytes(devmode) as s:
        assert s["jpeg-quality"] == 61, "the bytes given stay as they were"
    assert printer["jpeg-quality"] == 61 and printer["image-format"] == "png"


def test_an_edit_of_a_printer_gives_the_bytes_it_holds(printer, devmode):
    with printer.edit() as e:
        e["jpeg-quality"] = 44
        with ps.Snapshot.from_bytes(e.to_bytes()) as s:
            assert s["jpeg-quality"] == 44


@pytest.mark.parametrize("cut", [
    lambda d: b"",
    lambda d: d[:155],  # shorter than the public part
    lambda d: d[:-1],  # shorter than dmSize and dmDriverExtra claim
    lambda d: without_private_record(d)[:-1],
])
@pytest.mark.parametrize("make", [ps.Snapshot.from_bytes, ps.Edit.from_bytes])
def test_bytes_that_hold_no_devmode_raise_not_a_devmode(devmode, make, cut):
    with pytest.raises(ps.NotADevMode) as caught:
        make(cut(devmode))
    assert "DEVMODE" in str(caught.value)


@pytest.mark.parametrize("make", [ps.Snapshot.from_bytes, ps.Edit.from_bytes])
def test_without_the_private_record_its_settings_are_no_keys(devmode, make):
    with make(without_private_record(devmode)) as v:
        assert not v.has_private_record
        names = [s.name for s in ps.schema() if s.store == "devmode"]
        assert list(v) == names and dict(v)["orientation"] == "landscape"
        assert "jpeg-quality" not in v and v.get("jpeg-quality") is None
        with pytest.raises(ps.StoreUnreachable) as caught:
            v["jpeg-quality"]
        assert caught.value.setting == "jpeg-quality"


@pytest.mark.parametrize("make, kind", [(ps.Snapshot.from_bytes, "Snapshot"),
                                        (ps.Edit.from_bytes, "Edit")])
def test_repr_and_closed_name_the_bytes(devmode, make, kind):
    v = make(devmode)
    assert repr(v) == f"<printer_settings.{kind} of DEVMODE bytes>"
    v.close()
    with pytest.raises(ValueError, match=f"^the {kind.lower()} of DEVMODE bytes is closed$"):
        v["jpeg-quality"]
