"""The binding as Python expects it: printers and edits as mutable mappings
over the settings' names, snapshots as mappings; papers by name; closed
objects; text that cannot reach C; the exceptions' messages."""

import collections.abc
import inspect

import pytest

import printer_settings as ps
from printer_settings._library import load

ALL_NAMES = [s.name for s in ps.schema()]
DEVMODE_NAMES = [s.name for s in ps.schema() if s.store != "registry"]


@pytest.fixture
def edit(printer):
    with printer.edit() as e:
        yield e


@pytest.fixture
def snapshot(printer):
    with printer.snapshot() as s:
        yield s


VIEWS = ["printer", "edit", "snapshot"]


def view(request, kind):
    return request.getfixturevalue(kind)


@pytest.mark.parametrize("kind, abc, names", [
    ("printer", collections.abc.MutableMapping, ALL_NAMES),
    ("edit", collections.abc.MutableMapping, DEVMODE_NAMES),
    ("snapshot", collections.abc.Mapping, DEVMODE_NAMES),
])
def test_each_view_is_a_mapping_over_its_names(request, kind, abc, names):
    v = view(request, kind)
    assert isinstance(v, abc)
    assert list(v) == names and len(v) == len(names)
    assert list(v.keys()) == names
    values = dict(v.items())
    assert list(values) == names
    assert values["jpeg-quality"] == v["jpeg-quality"]
    assert list(v.values())[names.index("image-format")] == v["image-format"]


def test_a_snapshot_is_not_mutable(snapshot):
    assert not isinstance(snapshot, collections.abc.MutableMapping)
    with pytest.raises(TypeError):
        snapshot["jpeg-quality"] = 1


@pytest.mark.parametrize("key, in_printer, in_devmode", [
    ("ftp-port", True, True),
    ("page-size", True, True),
    ("header-text", True, False),  # kept in the registry
    ("force-excel-page", True, False),
    ("no-such-setting", False, False),
    ("", False, False),
    (0, False, False),
    (None, False, False),
    (b"ftp-port", False, False),
])
@pytest.mark.parametrize("kind", VIEWS)
def test_membership_and_get(request, kind, key, in_printer, in_devmode):
    v = view(request, kind)
    held = in_printer if kind == "printer" else in_devmode
    assert (key in v) is held
    sentinel = object()
    got = v.get(key, sentinel)
    assert (got is not sentinel) is held
    if not held:
        assert v.get(key) is None
        with pytest.raises(KeyError):
            v[key]


@pytest.mark.parametrize("kind", ["printer", "edit"])
def test_update_sets_each_pair(request, printer, kind):
    v = view(request, kind)
    v.update({"jpeg-quality": 42, "image-format": "pdf"})
    v.update([("jpeg-progressive", True)])
    assert (v["jpeg-quality"], v["image-format"], v["jpeg-progressive"]) == (42, "pdf", True)


@pytest.mark.parametrize("action", [
    lambda v: v.__delitem__("jpeg-quality"),
    lambda v: v.pop("jpeg-quality"),
    lambda v: v.popitem(),
    lambda v: v.clear(),
    lambda v: v.setdefault("jpeg-quality", 5) and v.__delitem__("jpeg-quality"),
])
@pytest.mark.parametrize("kind", ["printer", "edit"])
def test_settings_cannot_be_deleted(request, kind, action):
    v = view(request, kind)
    before = v["jpeg-quality"]
    with pytest.raises(TypeError):
        action(v)
    assert v["jpeg-quality"] == before


def test_printers_and_edits_compare_by_identity_snapshots_by_value(printer):
    with ps.Printer("Virtual Printer") as other:
        assert printer == printer and printer != other
        assert len({printer, other}) == 2
    with printer.snapshot() as first, printer.snapshot() as second:
        assert first == second == dict(first)
        printer["jpeg-quality"] = first["jpeg-quality"] % 100 + 1
        with printer.snapshot() as third:
            assert third != first


def test_a_registry_kept_name_in_an_edit_says_so(edit, snapshot):
    for v in (edit, snapshot):
        with pytest.raises(ps.NotInDevMode) as caught:
            v["header-text"]
        assert "header-text" in str(caught.value)
    with pytest.raises(ps.NotInDevMode):
        edit["header-text"] = "x"


@pytest.mark.parametrize("set_to, reads, paper_id", [
    ("test page 2s", "test page 2s", 258),
    (259, "test page 3s", 259),
    ("custom-size", "custom-size", 256),  # named as the tool's JSON names it
])
@pytest.mark.parametrize("kind", ["printer", "edit"])
def test_paper_settings_read_as_the_papers_name(request, printer, kind, set_to, reads, paper_id):
    printer.add_paper("mapping paper", 1200, 1800)  # the custom-size paper needs one
    v = view(request, kind)
    v["page-size"] = set_to
    assert v["page-size"] == reads
    assert v.number("page-size") == paper_id
    v["page-size"] = v["page-size"]  # what it reads sets it again
    assert v.number("page-size") == paper_id


def test_a_paper_the_catalogue_lacks_reads_as_its_id(printer):
    paper_id = printer.add_paper("short-lived", 1000, 1000)
    printer.select_paper("short-lived")
    printer.delete_paper("short-lived")
    assert printer["page-size"] == paper_id and type(printer["page-size"]) is int
    with printer.snapshot() as snap:
        assert snap["page-size"] == paper_id


@pytest.mark.parametrize("name, number", [
    ("image-format", 3),  # an enumeration's number
    ("jpeg-progressive", 1),  # a boolean as 0 or 1
    ("jpeg-quality", 64),
])
def test_number_gives_the_number_behind_a_value(printer, name, number):
    printer[name] = number if name != "jpeg-progressive" else True
    assert printer.number(name) == number


# ---- Closed objects ----------------------------------------------------------


def closed_printer(printer):
    p = ps.Printer("Virtual Printer")
    p.close()
    return p


def abandoned_edit(printer):
    e = printer.edit()
    e.abandon()
    return e


def ended_edit(printer):
    with printer.edit() as e:
        e["jpeg-quality"] = 50
    return e


def freed_snapshot(printer):
    with printer.snapshot() as s:
        pass
    return s


READS = [
    lambda v: v["jpeg-quality"],
    lambda v: "jpeg-quality" in v,
    lambda v: list(v),
    lambda v: len(v),
    lambda v: v.get("jpeg-quality"),
    lambda v: v.number("jpeg-quality"),
    lambda v: v.__enter__(),
]
WRITES = [
    lambda v: v.__setitem__("jpeg-quality", 5),
    lambda v: v.update({"jpeg-quality": 5}),
]


@pytest.mark.parametrize("make, actions, what", [
    (closed_printer, READS + WRITES + [
        lambda p: p.edit(), lambda p: p.snapshot(), lambda p: p.papers(),
        lambda p: p.add_paper("x", 1000, 1000), lambda p: p.header,
        lambda p: setattr(p, "footer", ps.PageBand())], "the printer 'Virtual Printer'"),
    (abandoned_edit, READS + WRITES + [lambda e: e.commit()], "the edit of 'Virtual Printer'"),
    (ended_edit, READS + WRITES + [lambda e: e.commit()], "the edit of 'Virtual Printer'"),
    (freed_snapshot, READS, "the snapshot of 'Virtual Printer'"),
])
def test_a_closed_object_raises_value_error(printer, make, actions, what):
    obj = make(printer)
    assert obj.closed
    assert repr(obj).endswith("(closed)>")
    for action in actions:
        with pytest.raises(ValueError) as caught:
            action(obj)
        assert type(caught.value) is ValueError
        assert str(caught.value) == f"{what} is closed"
    obj.close()  # closing again does nothing


def test_an_edit_ended_within_its_block_stores_nothing(printer):
    printer["jpeg-quality"] = 33
    with printer.edit() as e:
        e["jpeg-quality"] = 66
        e.abandon()
    assert printer["jpeg-quality"] == 33


def test_the_edit_and_snapshot_outlive_the_printer_object(printer):
    p = ps.Printer("Virtual Printer")
    e, s = p.edit(), p.snapshot()
    p.close()
    e["jpeg-quality"] = 71
    e.commit()
    assert s["jpeg-quality"] == s["jpeg-quality"]
    e.close()
    s.close()
    assert printer["jpeg-quality"] == 71


@pytest.mark.parametrize("kind, shown", [
    ("printer", "<printer_settings.Printer 'Virtual Printer'>"),
    ("edit", "<printer_settings.Edit of 'Virtual Printer'>"),
    ("snapshot", "<printer_settings.Snapshot of 'Virtual Printer'>"),
])
def test_repr_names_the_printer(request, kind, shown):
    assert repr(view(request, kind)) == shown


# ---- Text the C interface cannot take ----------------------------------------

LONE_SURROGATE = "abc\udc80"


@pytest.mark.parametrize("kind", ["printer", "edit"])
@pytest.mark.parametrize("name, text", [
    ("ftp-directory", LONE_SURROGATE),
    ("ftp-directory", "\ud800"),
    ("image-format", LONE_SURROGATE),  # an enumeration by name
    ("page-size", LONE_SURROGATE),  # a paper by name
    ("ftp-directory", "one\0two"),  # C would end the text at the NUL
])
def test_text_that_cannot_reach_c_raises_invalid_argument(request, printer, kind, name, text):
    v = view(request, kind)
    before = v[name]
    with pytest.raises(ps.InvalidArgument) as caught:
        v[name] = text
    assert caught.value.setting == name and str(caught.value).startswith(name + ": ")
    assert v[name] == before, "nothing stored"


@pytest.mark.parametrize("action, named", [
    (lambda p: ps.Printer(LONE_SURROGATE), "printer 'abc\\udc80'"),
    (lambda p: p.add_paper(LONE_SURROGATE, 1000, 1000), "paper 'abc\\udc80'"),
    (lambda p: p.select_paper(LONE_SURROGATE), "paper 'abc\\udc80'"),
    (lambda p: p.delete_paper(LONE_SURROGATE), "paper 'abc\\udc80'"),
    (lambda p: setattr(p, "header", ps.PageBand(LONE_SURROGATE)), "header content"),
    (lambda p: setattr(p, "footer", ps.PageBand("x", LONE_SURROGATE)), "footer font name"),
])
def test_names_and_bands_that_cannot_be_utf8_raise_invalid_argument(printer, action, named):
    with pytest.raises(ps.InvalidArgument) as caught:
        action(printer)
    assert str(caught.value).startswith(named + ": ")
    str(caught.value).encode("utf-8")  # the message itself prints


# ---- The exceptions ----------------------------------------------------------


@pytest.mark.parametrize("action, error, starts", [
    (lambda p: p["no-such-setting"], ps.NoSuchSetting, "no-such-setting: "),
    (lambda p: p.__setitem__("no-such-setting", 1), ps.NoSuchSetting, "no-such-setting: "),
    (lambda p: p.__setitem__("ftp-port", 70000), ps.OutOfRange, "ftp-port: "),
    (lambda p: p.__setitem__("jpeg-quality", 2**40), ps.OutOfRange, "jpeg-quality: "),
    (lambda p: p.__setitem__("image-format", "tif"), ps.OutOfRange, "image-format: "),
    (lambda p: p.__setitem__("ftp-password", "x" * 20), ps.OutOfRange, "ftp-password: "),
    (lambda p: p.__setitem__("print-quality", 300), ps.ReadOnly, "print-quality: "),
    (lambda p: p.__setitem__("jpeg-quality", "high"), ps.WrongType, "jpeg-quality: "),
    (lambda p: p.__setitem__("jpeg-quality", None), ps.WrongType, "jpeg-quality: "),
    (lambda p: p.__setitem__("jpeg-quality", 2.5), ps.WrongType, "jpeg-quality: "),
    (lambda p: p.__setitem__("image-file-name", 3), ps.WrongType, "image-file-name: "),
    (lambda p: p.__setitem__("page-size", "no such paper"), ps.NoSuchPaper, "page-size: "),
    (lambda p: p.select_paper("no such paper"), ps.NoSuchPaper, "page-size: "),
    (lambda p: ps.Printer("No Such Printer"), ps.NoSuchPrinter, "No Such Printer"),
])
def test_each_exception_names_what_was_refused(printer, action, error, starts):
    before = dict(printer)
    with pytest.raises(ps.PrinterSettingsError) as caught:
        action(printer)
    last = load().ps_last_error_message().decode("utf-8")
    assert not last or str(caught.value) == last, "the library's account of the call"
    assert dict(printer) == before, "a refused call stores nothing"
    assert type(caught.value) is error
    assert str(caught.value).startswith(starts)
    assert caught.value.status == error.status


@pytest.mark.parametrize("name, value, message", [
    ("ftp-port", 70000, "ftp-port: 70000 is outside 0..65535"),
    ("image-format", "tif", 'image-format: "tif" is none of bmp, '),
    ("ftp-password", "x" * 20, "ftp-password: 20 "),
])
@pytest.mark.parametrize("kind", ["printer", "edit"])
def test_messages_name_the_value_and_the_rule(request, kind, name, value, message):
    with pytest.raises(ps.OutOfRange) as caught:
        view(request, kind)[name] = value
    assert str(caught.value).startswith(message)
    assert caught.value.setting == name


def test_every_status_has_its_exception_under_one_base():
    statuses = {cls.status for cls in vars(ps).values()
                if isinstance(cls, type) and issubclass(cls, ps.PrinterSettingsError)
                and cls is not ps.PrinterSettingsError}
    assert statuses == set(range(1, 16))


# ---- What help() reads --------------------------------------------------------


def public_members():
    for name in ps.__all__:
        obj = getattr(ps, name)
        yield name, obj
        if inspect.isclass(obj) and not issubclass(obj, BaseException):
            for member, value in vars(obj).items():
                if not member.startswith("_"):
                    yield f"{name}.{member}", value


def test_every_public_name_has_a_docstring():
    lacking = [name for name, obj in public_members()
               if not isinstance(obj, (str, int, type(None))) and name != "Value"
               and not (getattr(obj, "__doc__", None) or "").strip()]
    assert lacking == []
