"""Python binding of printer-settings over its C interface (pure ctypes).

    >>> from printer_settings import Printer
    >>> with Printer("Virtual Printer") as p:
    ...     p["jpeg-quality"] = 90
    ...     p["image-format"] = "tiff"
    ...     p["image-format"]
    'tiff'

The shared library is found through the PRINTER_SETTINGS_LIBRARY environment
variable (a path), else beside this package, else by the platform's search.
"""

from __future__ import annotations

import ctypes
import ctypes.util
import os
import sys
from dataclasses import dataclass
from typing import Dict, List, Optional, Union

__all__ = [
    "Printer", "Edit", "Snapshot", "Setting", "Paper", "PageBand", "schema", "find_setting",
    "PrinterSettingsError", "NoSuchPrinter", "NoSuchSetting", "WrongType", "OutOfRange",
    "NotStored", "StoreUnreachable", "BufferTooSmall", "NoMemory", "NotRepresentable",
    "InvalidArgument", "ReadOnly", "NoSuchPaper", "NotApplicable",
    "NotInDevMode",
]

# ---- Errors -------------------------------------------------------------------


class PrinterSettingsError(Exception):
    """A status of the C interface other than success."""

    status = -1

    def __init__(self, message: str, status: Optional[int] = None):
        super().__init__(message)
        if status is not None:
            self.status = status


class NoSuchPrinter(PrinterSettingsError, LookupError):
    status = 1


class NoSuchSetting(PrinterSettingsError, KeyError):
    status = 2

    def __str__(self) -> str:  # KeyError would quote the message
        return self.args[0]


class WrongType(PrinterSettingsError, TypeError):
    status = 3


class OutOfRange(PrinterSettingsError, ValueError):
    status = 4


class NotStored(PrinterSettingsError):
    status = 5


class StoreUnreachable(PrinterSettingsError):
    status = 6


class BufferTooSmall(PrinterSettingsError):
    status = 7


class NoMemory(PrinterSettingsError, MemoryError):
    status = 8


class NotRepresentable(PrinterSettingsError, ValueError):
    status = 9


class InvalidArgument(PrinterSettingsError, ValueError):
    status = 10


class ReadOnly(PrinterSettingsError):
    status = 11


class NoSuchPaper(PrinterSettingsError, LookupError):
    status = 12


class NotApplicable(PrinterSettingsError):
    status = 13


class NotInDevMode(PrinterSettingsError):
    """The setting is kept in the registry: an edit or a snapshot has it not."""
    status = 14


_ERRORS = {cls.status: cls for cls in (
    NoSuchPrinter, NoSuchSetting, WrongType, OutOfRange, NotStored, StoreUnreachable,
    BufferTooSmall, NoMemory, NotRepresentable, InvalidArgument, ReadOnly, NoSuchPaper,
    NotApplicable, NotInDevMode)}

# ---- The C interface's records ------------------------------------------------


class _NamedValue(ctypes.Structure):
    _fields_ = [("name", ctypes.c_char_p), ("value", ctypes.c_int)]


class _SettingInfo(ctypes.Structure):
    _fields_ = [
        ("name", ctypes.c_char_p), ("description", ctypes.c_char_p),
        ("type", ctypes.c_int), ("store", ctypes.c_int),
        ("minimum", ctypes.c_int), ("maximum", ctypes.c_int),
        ("clamps", ctypes.c_int), ("clamp_minimum", ctypes.c_int), ("clamp_maximum", ctypes.c_int),
        ("text_capacity", ctypes.c_uint), ("text_units", ctypes.c_int),
        ("values", ctypes.POINTER(_NamedValue)), ("value_count", ctypes.c_uint),
        ("secret", ctypes.c_int), ("writable", ctypes.c_int),
    ]


class _Paper(ctypes.Structure):
    _fields_ = [("id", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("name", ctypes.c_char * 96)]


class _PageBand(ctypes.Structure):
    _fields_ = [("content", ctypes.c_char * 800), ("font_name", ctypes.c_char * 176),
                ("font_size", ctypes.c_int), ("left_margin", ctypes.c_int),
                ("edge_margin", ctypes.c_int)]


_TYPES = {0: "integer", 1: "boolean", 2: "enumeration", 3: "text", 4: "paper"}
_STORES = {0: "devmode", 1: "private-record", 2: "registry"}
_UNITS = {0: None, 1: "utf-16", 2: "ansi-bytes"}

_BAND_HEADER = 0
_BAND_FOOTER = 1

# ---- Loading ------------------------------------------------------------------

_library = None


def _candidates() -> List[str]:
    explicit = os.environ.get("PRINTER_SETTINGS_LIBRARY")
    if explicit:
        return [explicit]
    here = os.path.dirname(os.path.abspath(__file__))
    names = ["printersettings.dll"] if sys.platform == "win32" else [
        "libprintersettings.so", "libprintersettings.so.0", "libprintersettings.dylib"]
    found = [os.path.join(here, n) for n in names if os.path.exists(os.path.join(here, n))]
    system = ctypes.util.find_library("printersettings")
    if system:
        found.append(system)
    return found or names


def _load():
    global _library
    if _library is not None:
        return _library
    errors = []
    for path in _candidates():
        try:
            # 32-bit Windows: every function is __stdcall.
            lib = ctypes.WinDLL(path) if sys.platform == "win32" else ctypes.CDLL(path)
            break
        except OSError as e:
            errors.append(f"{path}: {e}")
    else:
        raise OSError("the printer-settings library cannot be loaded: " + "; ".join(errors))

    c_int, c_char_p, c_size_t, c_uint = ctypes.c_int, ctypes.c_char_p, ctypes.c_size_t, ctypes.c_uint
    handle = ctypes.c_void_p
    signatures = {
        "ps_error_text": (c_char_p, [c_int]),
        "ps_schema_count": (c_uint, []),
        "ps_schema_entry": (ctypes.POINTER(_SettingInfo), [c_uint]),
        "ps_schema_find": (ctypes.POINTER(_SettingInfo), [c_char_p]),
        "ps_open": (c_int, [c_char_p, ctypes.POINTER(handle)]),
        "ps_close": (None, [handle]),
        "ps_get_int": (c_int, [handle, c_char_p, ctypes.POINTER(c_int)]),
        "ps_set_int": (c_int, [handle, c_char_p, c_int]),
        "ps_get_bool": (c_int, [handle, c_char_p, ctypes.POINTER(c_int)]),
        "ps_set_bool": (c_int, [handle, c_char_p, c_int]),
        "ps_get_text": (c_int, [handle, c_char_p, ctypes.c_char_p, c_size_t,
                                ctypes.POINTER(c_size_t)]),
        "ps_set_text": (c_int, [handle, c_char_p, c_char_p]),
        "ps_list_papers": (c_int, [handle, ctypes.POINTER(_Paper), c_size_t,
                                   ctypes.POINTER(c_size_t)]),
        "ps_add_paper": (c_int, [handle, c_char_p, c_int, c_int, ctypes.POINTER(c_int)]),
        "ps_delete_paper": (c_int, [handle, c_char_p]),
        "ps_select_paper": (c_int, [handle, c_char_p]),
        "ps_get_page_band": (c_int, [handle, c_int, ctypes.POINTER(_PageBand)]),
        "ps_set_page_band": (c_int, [handle, c_int, ctypes.POINTER(_PageBand)]),
        "ps_edit_begin": (c_int, [handle, ctypes.POINTER(handle)]),
        "ps_edit_commit": (c_int, [handle]),
        "ps_edit_changed_count": (c_uint, [handle]),
        "ps_edit_changed_name": (c_char_p, [handle, c_uint]),
        "ps_edit_abandon": (None, [handle]),
        "ps_snapshot_take": (c_int, [handle, ctypes.POINTER(handle)]),
        "ps_snapshot_free": (None, [handle]),
    }
    # The getters and setters by name, alike for a printer, an edit and a
    # snapshot (which has getters only).
    for prefix in ("ps_", "ps_edit_", "ps_snapshot_"):
        for kind in ("int", "bool"):
            signatures[f"{prefix}get_{kind}"] = (c_int, [handle, c_char_p, ctypes.POINTER(c_int)])
        signatures[f"{prefix}get_text"] = (c_int, [handle, c_char_p, ctypes.c_char_p, c_size_t,
                                                   ctypes.POINTER(c_size_t)])
        if prefix != "ps_snapshot_":
            for kind in ("int", "bool"):
                signatures[f"{prefix}set_{kind}"] = (c_int, [handle, c_char_p, c_int])
            signatures[f"{prefix}set_text"] = (c_int, [handle, c_char_p, c_char_p])
    for name, (restype, argtypes) in signatures.items():
        function = getattr(lib, name)
        function.restype = restype
        function.argtypes = argtypes
    _library = lib
    return lib


def _check(status: int, context: str = "") -> None:
    if status == 0:
        return
    text = _load().ps_error_text(status).decode("utf-8")
    message = f"{context}: {text}" if context else text
    raise _ERRORS.get(status, PrinterSettingsError)(message, status)


def _utf8(text: str) -> bytes:
    if not isinstance(text, str):
        raise TypeError(f"text expected, not {type(text).__name__}")
    return text.encode("utf-8")

# ---- The schema ---------------------------------------------------------------


@dataclass(frozen=True)
class Setting:
    """One entry of the library's schema."""

    name: str
    description: str
    type: str  # integer, boolean, enumeration, text, paper
    store: str  # devmode, private-record, registry
    minimum: int
    maximum: int
    clamps: bool
    clamp_minimum: int
    clamp_maximum: int
    text_capacity: int
    text_units: Optional[str]  # utf-16 or ansi-bytes, for text
    values: Dict[str, int]  # enumeration: name -> number
    secret: bool
    writable: bool


def _setting(info: _SettingInfo) -> Setting:
    values = {info.values[i].name.decode("utf-8"): info.values[i].value
              for i in range(info.value_count)}
    return Setting(
        name=info.name.decode("utf-8"), description=info.description.decode("utf-8"),
        type=_TYPES[info.type], store=_STORES[info.store],
        minimum=info.minimum, maximum=info.maximum, clamps=bool(info.clamps),
        clamp_minimum=info.clamp_minimum, clamp_maximum=info.clamp_maximum,
        text_capacity=info.text_capacity, text_units=_UNITS[info.text_units],
        values=values, secret=bool(info.secret), writable=bool(info.writable))


def schema() -> List[Setting]:
    """Every setting, in the library's order."""
    lib = _load()
    return [_setting(lib.ps_schema_entry(i).contents) for i in range(lib.ps_schema_count())]


def find_setting(name: str) -> Setting:
    found = _load().ps_schema_find(_utf8(name))
    if not found:
        raise NoSuchSetting(f"{name}: no setting of that name", 2)
    return _setting(found.contents)

# ---- Printers -----------------------------------------------------------------


@dataclass(frozen=True)
class Paper:
    id: int
    name: str
    width: int  # tenths of a millimetre
    height: int


@dataclass
class PageBand:
    """The page header or footer; edge_margin is the header's top margin or
    the footer's bottom margin."""

    content: str = ""
    font_name: str = ""
    font_size: int = 0
    left_margin: int = 0
    edge_margin: int = 0


Value = Union[int, bool, str]


class _ByName:
    """Settings by name over one handle of the C interface: a printer's, an
    edit's or a snapshot's, whose functions share a prefix."""

    _prefix = "ps_"

    def _call(self, what: str):
        return getattr(self._lib, self._prefix + what)

    def _text(self, name: str) -> str:
        key = _utf8(name)
        needed = ctypes.c_size_t(0)
        status = self._call("get_text")(self._handle, key, None, 0, ctypes.byref(needed))
        if status != 7:  # anything but "buffer too small" is the answer
            _check(status, name)
        buffer = ctypes.create_string_buffer(needed.value)
        _check(self._call("get_text")(self._handle, key, buffer, needed.value, None), name)
        return buffer.value.decode("utf-8")

    def _int(self, name: str) -> int:
        value = ctypes.c_int()
        _check(self._call("get_int")(self._handle, _utf8(name), ctypes.byref(value)), name)
        return value.value

    def __getitem__(self, name: str) -> Value:
        """An integer or a paper's id as int, a boolean as bool, a text as str,
        an enumeration as its value's name (an int when the value has none)."""
        kind = find_setting(name).type
        if kind == "boolean":
            value = ctypes.c_int()
            _check(self._call("get_bool")(self._handle, _utf8(name), ctypes.byref(value)), name)
            return bool(value.value)
        if kind in ("integer", "paper"):
            return self._int(name)
        if kind == "enumeration":
            number = self._int(name)
            named = {v: k for k, v in find_setting(name).values.items()}
            return named.get(number, number)
        return self._text(name)

    def __setitem__(self, name: str, value: Value) -> None:
        """bool, int (a number, an enumeration's number, a paper's id) or str
        (a text, an enumeration's name, a paper's name)."""
        key = _utf8(name)
        if isinstance(value, bool):
            _check(self._call("set_bool")(self._handle, key, int(value)), name)
        elif isinstance(value, int):
            if not -2**31 <= value < 2**31:
                raise OutOfRange(f"{name}: the value is outside the setting's range", 4)
            _check(self._call("set_int")(self._handle, key, value), name)
        elif isinstance(value, str):
            _check(self._call("set_text")(self._handle, key, _utf8(value)), name)
        else:
            raise WrongType(f"{name}: bool, int or str expected, not {type(value).__name__}", 3)


class Printer(_ByName):
    """One printer's settings. Every read and write goes to the store at once;
    nothing is cached."""

    def __init__(self, name: str):
        self._lib = _load()
        self._handle = ctypes.c_void_p()
        _check(self._lib.ps_open(_utf8(name), ctypes.byref(self._handle)), name)
        self.name = name

    def close(self) -> None:
        if self._handle:
            self._lib.ps_close(self._handle)
            self._handle = ctypes.c_void_p()

    def __enter__(self) -> "Printer":
        return self

    def __exit__(self, *exc) -> None:
        self.close()

    def __del__(self):
        try:
            self.close()
        except Exception:
            pass

    # -- Settings by name --

    def edit(self) -> "Edit":
        """Many DEVMODE settings, one store: `with printer.edit() as e:` commits
        what was set when the block ends normally and stores nothing when it
        raises."""
        return Edit(self)

    def snapshot(self) -> "Snapshot":
        """Every DEVMODE setting from one read; close it, or use `with`."""
        return Snapshot(self)

    def settings(self) -> Dict[str, Value]:
        """Every setting's value, by name."""
        return {s.name: self[s.name] for s in schema()}

    # -- The paper catalogue --

    def papers(self) -> List[Paper]:
        count = ctypes.c_size_t(0)
        status = self._lib.ps_list_papers(self._handle, None, 0, ctypes.byref(count))
        if status != 7:
            _check(status, "papers")
        while True:
            array = (_Paper * count.value)()
            status = self._lib.ps_list_papers(self._handle, array, count.value,
                                              ctypes.byref(count))
            if status != 7:  # the catalogue may have grown meanwhile
                break
        _check(status, "papers")
        return [Paper(p.id, p.name.decode("utf-8"), p.width, p.height)
                for p in array[:count.value]]

    def add_paper(self, name: str, width: int, height: int) -> int:
        """Width and height in tenths of a millimetre; returns the paper's id."""
        paper_id = ctypes.c_int()
        _check(self._lib.ps_add_paper(self._handle, _utf8(name), width, height,
                                      ctypes.byref(paper_id)), name)
        return paper_id.value

    def delete_paper(self, name: str) -> None:
        _check(self._lib.ps_delete_paper(self._handle, _utf8(name)), name)

    def select_paper(self, name: str) -> None:
        _check(self._lib.ps_select_paper(self._handle, _utf8(name)), name)

    # -- Page header and footer --

    def _band(self, band: int) -> PageBand:
        record = _PageBand()
        _check(self._lib.ps_get_page_band(self._handle, band, ctypes.byref(record)), "page band")
        return PageBand(record.content.decode("utf-8"), record.font_name.decode("utf-8"),
                        record.font_size, record.left_margin, record.edge_margin)

    def _set_band(self, band: int, value: PageBand) -> None:
        content, font = _utf8(value.content), _utf8(value.font_name)
        if len(content) >= 800 or len(font) >= 176:
            raise OutOfRange("page band: a text is too long", 4)
        record = _PageBand(content, font, value.font_size, value.left_margin, value.edge_margin)
        _check(self._lib.ps_set_page_band(self._handle, band, ctypes.byref(record)), "page band")

    @property
    def header(self) -> PageBand:
        return self._band(_BAND_HEADER)

    @header.setter
    def header(self, value: PageBand) -> None:
        self._set_band(_BAND_HEADER, value)

    @property
    def footer(self) -> PageBand:
        return self._band(_BAND_FOOTER)

    @footer.setter
    def footer(self, value: PageBand) -> None:
        self._set_band(_BAND_FOOTER, value)


# ---- Edits and snapshots ------------------------------------------------------


class Edit(_ByName):
    """An edit of a printer's DEVMODE-kept settings: values set here change the
    edit's copy only; commit() stores them all at once. Registry-kept settings
    raise NotInDevMode."""

    _prefix = "ps_edit_"

    def __init__(self, printer: Printer):
        self._lib = _load()
        self._handle = ctypes.c_void_p()
        _check(self._lib.ps_edit_begin(printer._handle, ctypes.byref(self._handle)),
               printer.name)

    def commit(self) -> List[str]:
        """Stores what the edit set (NotStored when the store refused it); returns
        the names of the settings the driver changed as it merged them."""
        status = self._lib.ps_edit_commit(self._handle)
        changed = [self._lib.ps_edit_changed_name(self._handle, i).decode("utf-8")
                   for i in range(self._lib.ps_edit_changed_count(self._handle))]
        _check(status, "commit")
        return changed

    def abandon(self) -> None:
        """Frees the edit; what was not committed is not stored."""
        if self._handle:
            self._lib.ps_edit_abandon(self._handle)
            self._handle = ctypes.c_void_p()

    def __enter__(self) -> "Edit":
        return self

    def __exit__(self, kind, value, traceback) -> None:
        try:
            if kind is None:
                self.commit()
        finally:
            self.abandon()

    def __del__(self):
        try:
            self.abandon()
        except Exception:
            pass


class Snapshot(_ByName):
    """A printer's DEVMODE-kept settings as one read found them."""

    _prefix = "ps_snapshot_"

    def __init__(self, printer: Printer):
        self._lib = _load()
        self._handle = ctypes.c_void_p()
        _check(self._lib.ps_snapshot_take(printer._handle, ctypes.byref(self._handle)),
               printer.name)

    def __setitem__(self, name: str, value: Value) -> None:
        raise TypeError("a snapshot is read only")

    def close(self) -> None:
        if self._handle:
            self._lib.ps_snapshot_free(self._handle)
            self._handle = ctypes.c_void_p()

    def __enter__(self) -> "Snapshot":
        return self

    def __exit__(self, *exc) -> None:
        self.close()

    def __del__(self):
        try:
            self.close()
        except Exception:
            pass
