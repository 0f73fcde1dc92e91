"""The one owner of a C handle: a printer's, an edit's or a snapshot's."""

from __future__ import annotations

import ctypes
from typing import Any, Optional, TypeVar

from ._library import load, raise_closed

_Self = TypeVar("_Self", bound="Handle")


class Handle:
    """Owns one handle of the C interface and releases it once: by close(),
    at the end of a ``with`` block, or when the object is collected. Every
    call after that raises ValueError("… is closed")."""

    _free = ""  # the C function that releases the handle
    _kind = ""  # "printer", "edit", "snapshot": for messages and repr

    def __init__(self, handle: ctypes.c_void_p, source: str):
        """`source` says what the handle is over, as messages show it: a
        printer's name quoted, or "DEVMODE bytes"."""
        self._lib = load()
        self._handle: Optional[ctypes.c_void_p] = handle
        self._source = source

    def _describe(self) -> str:
        return f"the {self._kind} of {self._source}"

    def _live(self) -> ctypes.c_void_p:
        """The handle; ValueError when it was released."""
        handle = self._handle
        if handle is None:
            raise_closed(self._describe())
        return handle

    @property
    def closed(self) -> bool:
        """True once the handle was released."""
        return self._handle is None

    def close(self) -> None:
        """Releases the handle; closing again does nothing."""
        handle, self._handle = self._handle, None
        if handle is not None:
            getattr(self._lib, self._free)(handle)

    def __enter__(self: _Self) -> _Self:
        self._live()
        return self

    def __exit__(self, kind: Any, value: Any, traceback: Any) -> None:
        self.close()

    def __del__(self) -> None:
        try:
            self.close()
        except Exception:  # an interpreter shutting down may have unloaded ctypes
            pass

    def __repr__(self) -> str:
        state = " (closed)" if self._handle is None else ""
        return f"<printer_settings.{type(self).__name__} of {self._source}{state}>"
