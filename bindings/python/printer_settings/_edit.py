"""An edit: many DEVMODE-kept settings set on one copy, stored by one commit."""

from __future__ import annotations

from typing import Any, List

from ._by_name import WritableSettings
from ._library import check, devmode_bytes


class Edit(WritableSettings):
    """An edit of a printer's DEVMODE-kept settings, as a mutable mapping over
    their names (made by ``Printer.edit()``). Values set here change the
    edit's copy only; ``commit()`` stores them all at once, and may be called
    again after more changes. A registry-kept setting is no key of an edit:
    reading or setting one raises NotInDevMode.

    Used as a ``with`` block it commits when the block ends normally and
    stores nothing when the block raises; either way the edit ends there."""

    _prefix = "ps_edit_"
    _free = "ps_edit_free"
    _kind = "edit"
    _devmode_only = True

    def commit(self) -> List[str]:
        """Stores what the edit set (NotStored, with nothing stored, when the
        store refused it). Returns the names of the settings the driver
        changed as it merged them."""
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
            if kind is None and not self.closed:  # abandoned within the block: nothing to do
                self.commit()
        finally:
            self.close()
