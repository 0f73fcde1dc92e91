"""Python binding of printer-settings: a virtual printer's settings by name,
over the library's C interface (ctypes; nothing to compile).

    >>> import printer_settings as ps
    >>> with ps.Printer("Virtual Printer") as p:
    ...     p["jpeg-quality"] = 90
    ...     p["image-format"] = "tiff"
    ...     p["image-format"]
    'tiff'

A ``Printer`` is a mutable mapping from the names of ``schema()`` to values
(``in``, iteration, ``len``, ``get``, ``items``, ``update``); every write is
its own commit. ``Printer.edit()`` gives an ``Edit``, many DEVMODE settings
in one commit, and ``Printer.snapshot()`` a ``Snapshot``, all of them from
one read. Each refused call raises the exception of its status, all of them
``PrinterSettingsError`` with the library's account of the call; a closed
printer, an ended edit or a freed snapshot raises ValueError.

The shared library is looked for beside this package, then at the path in
PRINTER_SETTINGS_LIBRARY, then by the platform's own search.
"""

from ._by_name import Value
from ._edit import Edit
from ._errors import (BufferTooSmall, InvalidArgument, NoMemory, NoSuchPaper, NoSuchPrinter,
                      NoSuchSetting, NotADevMode, NotApplicable, NotInDevMode, NotRepresentable,
                      NotStored, OutOfRange, PrinterSettingsError, ReadOnly, StoreUnreachable,
                      WrongType)
from ._machine import default_printer, library_version, printers
from ._printer import Printer
from ._records import PageBand, Paper
from ._schema import Setting, find_setting, schema
from ._snapshot import Snapshot
from ._version import __version__

__all__ = [
    "Printer", "Edit", "Snapshot", "Setting", "Paper", "PageBand", "Value", "schema",
    "find_setting", "printers", "default_printer", "library_version", "__version__",
    "PrinterSettingsError", "NoSuchPrinter", "NoSuchSetting", "WrongType", "OutOfRange",
    "NotStored", "StoreUnreachable", "BufferTooSmall", "NoMemory", "NotRepresentable",
    "InvalidArgument", "ReadOnly", "NoSuchPaper", "NotApplicable", "NotInDevMode", "NotADevMode",
]

# help(), repr and tracebacks name the public classes as this package's.
for _name in __all__:
    _obj = globals()[_name]
    if isinstance(_obj, type):
        _obj.__module__ = __name__
del _name, _obj
