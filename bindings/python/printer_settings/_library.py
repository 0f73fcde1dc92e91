"""Loading the shared library, the C functions' signatures, and statuses
turned into exceptions."""

from __future__ import annotations

import ctypes
import ctypes.util
import os
import sys
from typing import Any, List, NoReturn, Optional

from ._errors import ERRORS, InvalidArgument, PrinterSettingsError

BUFFER_TOO_SMALL = 7


class NamedValue(ctypes.Structure):
    """ps_named_value."""

    _fields_ = [("name", ctypes.c_char_p), ("value", ctypes.c_int)]


class SettingInfo(ctypes.Structure):
    """ps_setting_info."""

    _fields_ = [
        ("name", ctypes.c_char_p), ("description", ctypes.c_char_p),
        ("type", ctypes.c_int), ("store", ctypes.c_int),
        ("minimum", ctypes.c_int), ("maximum", ctypes.c_int),
        ("clamps", ctypes.c_int), ("clamp_minimum", ctypes.c_int), ("clamp_maximum", ctypes.c_int),
        ("text_capacity", ctypes.c_uint), ("text_units", ctypes.c_int),
        ("values", ctypes.POINTER(NamedValue)), ("value_count", ctypes.c_uint),
        ("secret", ctypes.c_int), ("writable", ctypes.c_int),
    ]


class PaperRecord(ctypes.Structure):
    """ps_paper."""

    _fields_ = [("id", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("name", ctypes.c_char * 96)]


class PrinterEntry(ctypes.Structure):
    """ps_printer_entry."""

    _fields_ = [("name", ctypes.c_char * 768), ("is_default", ctypes.c_int)]


class PageBandRecord(ctypes.Structure):
    """ps_page_band."""

    _fields_ = [("content", ctypes.c_char * 800), ("font_name", ctypes.c_char * 176),
                ("font_size", ctypes.c_int), ("left_margin", ctypes.c_int),
                ("edge_margin", ctypes.c_int)]


_int, _uint, _size, _text, _handle = (ctypes.c_int, ctypes.c_uint, ctypes.c_size_t,
                                      ctypes.c_char_p, ctypes.c_void_p)
_int_out, _size_out = ctypes.POINTER(_int), ctypes.POINTER(_size)

_SIGNATURES = {
    "ps_error_text": (_text, [_int]),
    "ps_last_error_message": (_text, []),
    "ps_version": (_text, [_int_out, _int_out, _int_out]),
    "ps_list_printers": (_int, [ctypes.POINTER(PrinterEntry), _size, _size_out]),
    "ps_default_printer": (_int, [_text, _size, _size_out]),
    "ps_schema_count": (_uint, []),
    "ps_schema_entry": (ctypes.POINTER(SettingInfo), [_uint]),
    "ps_schema_find": (ctypes.POINTER(SettingInfo), [_text]),
    "ps_open": (_int, [_text, ctypes.POINTER(_handle)]),
    "ps_close": (None, [_handle]),
    "ps_reset": (_int, [_handle, _int_out]),
    "ps_list_papers": (_int, [_handle, ctypes.POINTER(PaperRecord), _size, _size_out]),
    "ps_add_paper": (_int, [_handle, _text, _int, _int, _int_out]),
    "ps_delete_paper": (_int, [_handle, _text]),
    "ps_select_paper": (_int, [_handle, _text]),
    "ps_get_page_band": (_int, [_handle, _int, ctypes.POINTER(PageBandRecord)]),
    "ps_set_page_band": (_int, [_handle, _int, ctypes.POINTER(PageBandRecord)]),
    "ps_edit_begin": (_int, [_handle, ctypes.POINTER(_handle)]),
    "ps_edit_commit": (_int, [_handle]),
    "ps_edit_changed_count": (_uint, [_handle]),
    "ps_edit_changed_name": (_text, [_handle, _uint]),
    "ps_edit_job_devmode": (_int, [_handle, _handle, _size, _size_out]),
    "ps_edit_free": (None, [_handle]),
    "ps_snapshot_take": (_int, [_handle, ctypes.POINTER(_handle)]),
    "ps_snapshot_free": (None, [_handle]),
    "ps_snapshot_from_devmode": (_int, [_handle, _size, ctypes.POINTER(_handle)]),
    "ps_devmode_edit_begin": (_int, [_handle, _size, ctypes.POINTER(_handle)]),
    "ps_devmode_edit_bytes": (_int, [_handle, _handle, _size, _size_out]),
}
# The getters and setters by name, alike for a printer, an edit and a
# snapshot (which has getters only).
for _prefix in ("ps_", "ps_edit_", "ps_snapshot_"):
    _SIGNATURES[_prefix + "get_int"] = (_int, [_handle, _text, _int_out])
    _SIGNATURES[_prefix + "get_bool"] = (_int, [_handle, _text, _int_out])
    _SIGNATURES[_prefix + "get_text"] = (_int, [_handle, _text, _text, _size, _size_out])
    if _prefix != "ps_":
        _SIGNATURES[_prefix + "has_private_record"] = (_int, [_handle, _int_out])
    if _prefix != "ps_snapshot_":
        _SIGNATURES[_prefix + "set_int"] = (_int, [_handle, _text, _int])
        _SIGNATURES[_prefix + "set_bool"] = (_int, [_handle, _text, _int])
        _SIGNATURES[_prefix + "set_text"] = (_int, [_handle, _text, _text])

_library: Any = None
# Keeps the DLL's directory on Windows' search path while the library is
# loaded (os.add_dll_directory undoes it when this is closed).
_dll_directory: Any = None


def _names() -> List[str]:
    if sys.platform == "win32":
        return ["printersettings.dll"]
    if sys.platform == "darwin":
        return ["libprintersettings.dylib"]
    return ["libprintersettings.so.0", "libprintersettings.so"]


def _candidates() -> List[str]:
    """Where the library is looked for, in order: beside this package (an
    installed tree or a venv holds it there), PRINTER_SETTINGS_LIBRARY, then
    the platform's own search."""
    global _dll_directory
    here = os.path.dirname(os.path.abspath(__file__))
    found = [os.path.join(here, n) for n in _names() if os.path.exists(os.path.join(here, n))]
    if sys.platform == "win32":
        if found and _dll_directory is None:
            _dll_directory = os.add_dll_directory(here)
    explicit = os.environ.get("PRINTER_SETTINGS_LIBRARY")
    if explicit:
        found.append(explicit)
    system = ctypes.util.find_library("printersettings")
    if system:
        found.append(system)
    return found + _names()


def load() -> Any:
    """The loaded library with every function's signature set; loaded once."""
    global _library
    if _library is not None:
        return _library
    errors = []
    for path in _candidates():
        try:
            if sys.platform == "win32":  # 32-bit Windows: every function is __stdcall
                lib = ctypes.WinDLL(path)
            else:
                lib = ctypes.CDLL(path)
            break
        except OSError as e:
            errors.append(f"{path}: {e}")
    else:
        raise OSError("the printer-settings library cannot be loaded: " + "; ".join(errors))
    for name, (restype, argtypes) in _SIGNATURES.items():
        function = getattr(lib, name)
        function.restype = restype
        function.argtypes = argtypes
    _library = lib
    return lib


def error(status: int, context: Optional[str] = None) -> PrinterSettingsError:
    """The exception for a status of the call just made on this thread: the
    library's account of that call, else the status's sentence."""
    lib = load()
    last = lib.ps_last_error_message()
    detail = (last or lib.ps_error_text(status)).decode("utf-8", "replace")
    # The library's message names what it refused ("page-size: ..."); a
    # status's sentence alone gets the binding's name for it in front.
    named = (bool(last) and ": " in detail) or (context is not None and
                                                detail.startswith(context))
    message = f"{context}: {detail}" if context and not named else detail
    return ERRORS.get(status, PrinterSettingsError)(message, status, context)


def check(status: int, context: Optional[str] = None) -> None:
    """Raises the status's exception unless it is success."""
    if status:
        raise error(status, context)


def devmode_bytes(function: Any, handle: ctypes.c_void_p, what: str) -> bytes:
    """DEVMODE bytes from a function of the size-query convention
    (handle, buffer, size, &needed)."""
    needed = ctypes.c_size_t(0)
    status = function(handle, None, 0, ctypes.byref(needed))
    while status == BUFFER_TOO_SMALL:
        buffer = ctypes.create_string_buffer(needed.value)
        status = function(handle, buffer, len(buffer), ctypes.byref(needed))
        if status == 0:
            return buffer.raw[:needed.value]
    check(status, what)
    return b""


def utf8(text: str, what: str) -> bytes:
    """The text as the C interface takes it: UTF-8 without a NUL. A text that
    cannot be UTF-8 (a lone surrogate) or that holds a NUL, which C would take
    for its end, raises InvalidArgument naming `what`."""
    if not isinstance(text, str):
        raise TypeError(f"{what}: text expected, not {type(text).__name__}")
    try:
        data = text.encode("utf-8")
    except UnicodeEncodeError as e:
        raise InvalidArgument(f"{what}: the text cannot be UTF-8: {e.reason} at index {e.start}",
                              10, what) from None
    if b"\0" in data:
        raise InvalidArgument(f"{what}: the text holds a NUL character at index "
                              f"{text.index(chr(0))}", 10, what)
    return data


def raise_closed(what: str) -> NoReturn:
    """What every call on a closed printer, an ended edit or a freed snapshot
    raises, as sqlite3 and files do."""
    raise ValueError(f"{what} is closed")
