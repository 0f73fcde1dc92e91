"""An edit: many DEVMODE-kept settings set on one copy, stored by one commit,
or DEVMODE bytes changed by name."""

from __future__ import annotations

import ctypes
from typing import Any, List

from ._by_name import WritableSettings
from ._library import check, devmode_bytes, load

_BYTES = "DEVMODE bytes"


class Edit(WritableSettings):
    """An edit of a printer's DEVMODE-kept settings, as a mutable mapping over
    their names (made by ``Printer.edit()``). Values set here change the
    edit's copy only; ``commit()`` stores them all at once, and may be called
    again after more changes. A registry-kept setting is no key of an edit:
    reading or setting one raises NotInDevMode.

    Used as a ``with`` block it commits when the block ends normally and
    stores nothing when the block raises; either way the edit ends there.

    ``Edit.from_bytes(data)`` edits given DEVMODE bytes instead, with no
    printer: ``to_bytes()`` gives them changed; nothing is ever stored."""

    _prefix = "ps_edit_"
    _free = "ps_edit_free"
    _kind = "edit"
    _devmode_only = True
    _over_bytes = False

    @classmethod
    def from_bytes(cls, data: bytes) -> Edit:
        """An edit over a copy of the DEVMODE bytes (a job's, one saved or
        exported): NotADevMode when they hold none. Paper settings know the
        built-in papers only, there being no printer's catalogue. The block
        of ``with`` ends it without committing."""
        raw = bytes(data)
        handle = ctypes.c_void_p()
        check(load().ps_devmode_edit_begin(raw, len(raw), ctypes.byref(handle)), _BYTES)
        edit = cls(handle, _BYTES)
        edit._over_bytes = True
        return edit

    def to_bytes(self) -> bytes:
        """The DEVMODE the edit holds with its changes made, as many bytes as
        it began with (for an edit of a printer, the copy it read); the driver
        has not merged them."""
        return devmode_bytes(self._lib.ps_devmode_edit_bytes, self._live(), _BYTES)

    def commit(self) -> List[str]:
        """Stores what the edit set (NotStored, with nothing stored, when the
        store refused it, and always for an edit of bytes). Returns the names
        of the settings the driver changed as it merged them."""
        handle = self._live()
        check(self._lib.ps_edit_commit(handle), "commit")
        return [self._lib.ps_edit_changed_name(handle, i).decode("utf-8")
                for i in range(self._lib.ps_edit_changed_count(handle))]

    def job_devmode(self) -> bytes:
        """The DEVMODE of one print job with the edit's settings: what the
        edit set, applied to a fresh read of the user's DEVMODE and merged by
        the driver as ``commit()`` would, but neither stored nor announced,
        so the user's defaults stay as they are. The bytes are a DEVMODEA
        with the driver's extra bytes, for CreateDC, ResetDC or
        DocumentProperties; each call merges anew."""
        return devmode_bytes(self._lib.ps_edit_job_devmode, self._live(), "job DEVMODE")

    def abandon(self) -> None:
        """Ends the edit; what was not committed is not stored. The same as
        ``close()``."""
        self.close()

    def __exit__(self, kind: Any, value: Any, traceback: Any) -> None:
        try:
            # Abandoned within the block: nothing to do; bytes: nowhere to store.
            if kind is None and not self.closed and not self._over_bytes:
                self.commit()
        finally:
            self.close()
