"""A snapshot: every DEVMODE-kept setting as one read found it."""

from __future__ import annotations

from ._by_name import Settings


class Snapshot(Settings):
    """A printer's DEVMODE-kept settings as one read found them, as a
    read-only mapping over their names (made by ``Printer.snapshot()``). A
    registry-kept setting is no key of a snapshot: reading one raises
    NotInDevMode. Two snapshots compare equal when they hold the same values.
    Release it with ``close()`` or a ``with`` block."""

    _prefix = "ps_snapshot_"
    _free = "ps_snapshot_free"
    _kind = "snapshot"
    _devmode_only = True
