"""What the machine holds beside one printer: its printers, the user's default
one, and the library's version."""

from __future__ import annotations

import ctypes
from typing import List

from ._library import BUFFER_TOO_SMALL, PrinterEntry, check, load


def printers() -> List[str]:
    """The names of the machine's printers (local ones and connections), in
    the spooler's order; each is what ``Printer`` takes."""
    lib = load()
    count = ctypes.c_size_t(0)
    status = lib.ps_list_printers(None, 0, ctypes.byref(count))
    while status == BUFFER_TOO_SMALL:  # a printer may be added meanwhile
        array = (PrinterEntry * count.value)()
        status = lib.ps_list_printers(array, count.value, ctypes.byref(count))
        if status == 0:
            return [e.name.decode("utf-8") for e in array[:count.value]]
    check(status, "printers")
    return []


def default_printer() -> str:
    """The current user's default printer's name: NoSuchPrinter when the user
    has none. ``Printer()`` opens it."""
    lib = load()
    needed = ctypes.c_size_t(0)
    status = lib.ps_default_printer(None, 0, ctypes.byref(needed))
    while status == BUFFER_TOO_SMALL:  # the default may change meanwhile
        buffer = ctypes.create_string_buffer(needed.value)
        status = lib.ps_default_printer(buffer, len(buffer), ctypes.byref(needed))
        if status == 0:
            return buffer.value.decode("utf-8")
    check(status, "default printer")
    return ""


def library_version() -> str:
    """The version of the library loaded, as "0.2.0"; the same as
    ``__version__`` for the library the package ships with."""
    return str(load().ps_version(None, None, None).decode("ascii"))
