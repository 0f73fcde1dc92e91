"""A printer: its settings by name, edits and snapshots of them, its paper
catalogue and its page header and footer."""

from __future__ import annotations

import ctypes
from typing import Dict, List, Optional

from ._by_name import Value, WritableSettings
from ._edit import Edit
from ._errors import OutOfRange
from ._library import BUFFER_TOO_SMALL, PageBandRecord, PaperRecord, check, load, utf8
from ._machine import default_printer
from ._records import PageBand, Paper
from ._snapshot import Snapshot

_BAND_HEADER = 0
_BAND_FOOTER = 1


class Printer(WritableSettings):
    """One printer's settings, as a mutable mapping from the names of
    ``schema()`` to values. Every read and every write goes to the store at
    once (each write is its own commit); nothing is cached. Use ``edit()`` for
    many settings in one commit.

        >>> with Printer("Virtual Printer") as p:
        ...     p["jpeg-quality"] = 90
        ...     p["image-format"]
        'bmp'

    Close it with ``close()`` or a ``with`` block."""

    _free = "ps_close"
    _kind = "printer"

    def __init__(self, name: Optional[str] = None):
        """Opens the printer of that name, or the current user's default
        printer when the name is None: NoSuchPrinter when none has that name
        or the user has no default."""
        lib = load()
        handle = ctypes.c_void_p()
        if name is None:
            check(lib.ps_open(None, ctypes.byref(handle)), "default printer")
            try:
                name = default_printer()
            except BaseException:
                lib.ps_close(handle)
                raise
        else:
            check(lib.ps_open(utf8(name, f"printer {name!r}"), ctypes.byref(handle)), name)
        super().__init__(handle, repr(name))
        self._name = name

    @property
    def name(self) -> str:
        """The printer's name."""
        return self._name

    def _describe(self) -> str:
        return f"the printer {self._source}"

    def __repr__(self) -> str:
        state = " (closed)" if self.closed else ""
        return f"<printer_settings.Printer {self._source}{state}>"

    # -- Settings by name --

    def edit(self) -> Edit:
        """An edit of the DEVMODE-kept settings: ``with printer.edit() as e:``
        commits what was set when the block ends normally and stores nothing
        when it raises."""
        handle = ctypes.c_void_p()
        check(self._lib.ps_edit_begin(self._live(), ctypes.byref(handle)), self.name)
        return Edit(handle, self._source)

    def snapshot(self) -> Snapshot:
        """Every DEVMODE-kept setting from one read; close it, or use ``with``."""
        handle = ctypes.c_void_p()
        check(self._lib.ps_snapshot_take(self._live(), ctypes.byref(handle)), self.name)
        return Snapshot(handle, self._source)

    def settings(self) -> Dict[str, Value]:
        """Every setting's value, by name: ``dict(printer)``."""
        return dict(self)

    def reset(self) -> bool:
        """Stores the printer's own default DEVMODE as the user's: every
        DEVMODE-kept setting back to the printer's default (the registry-kept
        ones stay), and announces the change. True when that changed the
        user's DEVMODE, False when it already was the default. NotApplicable
        where the platform keeps no default apart from the user's."""
        changed = ctypes.c_int(0)
        check(self._lib.ps_reset(self._live(), ctypes.byref(changed)), "reset")
        return bool(changed.value)

    # -- The paper catalogue --

    def papers(self) -> List[Paper]:
        """The built-in papers, the custom ones and the custom-size paper, in
        the catalogue's order."""
        count = ctypes.c_size_t(0)
        status = self._lib.ps_list_papers(self._live(), None, 0, ctypes.byref(count))
        if status != BUFFER_TOO_SMALL:
            check(status, "papers")
        while True:
            array = (PaperRecord * count.value)()
            status = self._lib.ps_list_papers(self._live(), array, count.value,
                                              ctypes.byref(count))
            if status != BUFFER_TOO_SMALL:  # the catalogue may have grown meanwhile
                break
        check(status, "papers")
        return [Paper(p.id, p.name.decode("utf-8"), p.width, p.height)
                for p in array[:count.value]]

    def add_paper(self, name: str, width: int, height: int) -> int:
        """Creates the custom paper, or resizes the one of that name; width
        and height in tenths of a millimetre. Returns the paper's id."""
        paper_id = ctypes.c_int()
        key = utf8(name, f"paper {name!r}")
        check(self._lib.ps_add_paper(self._live(), key, width, height, ctypes.byref(paper_id)),
              name)
        return paper_id.value

    def delete_paper(self, name: str) -> None:
        """Deletes the custom paper; NoSuchPaper when there is none."""
        check(self._lib.ps_delete_paper(self._live(), utf8(name, f"paper {name!r}")), name)

    def select_paper(self, name: str) -> None:
        """Selects the paper of that name, as ``printer["page-size"] = name``."""
        check(self._lib.ps_select_paper(self._live(), utf8(name, f"paper {name!r}")), name)

    # -- Page header and footer --

    def _band(self, band: int, label: str) -> PageBand:
        record = PageBandRecord()
        check(self._lib.ps_get_page_band(self._live(), band, ctypes.byref(record)), label)
        return PageBand(record.content.decode("utf-8"), record.font_name.decode("utf-8"),
                        record.font_size, record.left_margin, record.edge_margin)

    def _set_band(self, band: int, label: str, value: PageBand) -> None:
        content = utf8(value.content, f"{label} content")
        font = utf8(value.font_name, f"{label} font name")
        if len(content) >= PageBandRecord.content.size or \
                len(font) >= PageBandRecord.font_name.size:
            raise OutOfRange(f"{label}: a text is too long", 4, label)
        record = PageBandRecord(content, font, value.font_size, value.left_margin,
                                value.edge_margin)
        check(self._lib.ps_set_page_band(self._live(), band, ctypes.byref(record)), label)

    @property
    def header(self) -> PageBand:
        """The page header; setting it writes all five values."""
        return self._band(_BAND_HEADER, "header")

    @header.setter
    def header(self, value: PageBand) -> None:
        self._set_band(_BAND_HEADER, "header", value)

    @property
    def footer(self) -> PageBand:
        """The page footer; setting it writes all five values."""
        return self._band(_BAND_FOOTER, "footer")

    @footer.setter
    def footer(self, value: PageBand) -> None:
        self._set_band(_BAND_FOOTER, "footer", value)
