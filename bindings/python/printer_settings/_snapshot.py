"""A snapshot: every DEVMODE-kept setting as one read found it, or as given
DEVMODE bytes hold it."""

from __future__ import annotations

import ctypes

from ._by_name import Settings
from ._library import check, load

_BYTES = "DEVMODE bytes"


class Snapshot(Settings):
    """A printer's DEVMODE-kept settings as one read found them, as a
    read-only mapping over their names (made by ``Printer.snapshot()``, or
    ``Snapshot.from_bytes(data)`` over given DEVMODE bytes). A registry-kept
    setting is no key of a snapshot: reading one raises NotInDevMode. Two
    snapshots compare equal when they hold the same values. Release it with
    ``close()`` or a ``with`` block."""

    _prefix = "ps_snapshot_"
    _free = "ps_snapshot_free"
    _kind = "snapshot"
    _devmode_only = True

    @classmethod
    def from_bytes(cls, data: bytes) -> Snapshot:
        """The settings a copy of the DEVMODE bytes holds (a job's, one saved
        or exported), with no printer: NotADevMode when they hold none. Paper
        settings know the built-in papers only."""
        raw = bytes(data)
        handle = ctypes.c_void_p()
        check(load().ps_snapshot_from_devmode(raw, len(raw), ctypes.byref(handle)), _BYTES)
        return cls(handle, _BYTES)
