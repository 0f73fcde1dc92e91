"""The exceptions: one per status of the C interface, all PrinterSettingsError."""

from __future__ import annotations

from typing import Dict, Optional, Type


class PrinterSettingsError(Exception):
    """A status of the C interface other than success.

    ``status`` is the C status code; ``setting`` names the setting (or the
    printer, paper or band) the refused call was about, when there was one.
    The message is the C interface's account of the refused call.
    """

    status = -1

    def __init__(self, message: str, status: Optional[int] = None,
                 setting: Optional[str] = None):
        super().__init__(message)
        if status is not None:
            self.status = status
        self.setting = setting

    def __str__(self) -> str:  # KeyError's would quote the message
        return str(self.args[0]) if self.args else ""


class NoSuchPrinter(PrinterSettingsError, LookupError):
    """The printer cannot be opened under that name."""

    status = 1


class NoSuchSetting(PrinterSettingsError, KeyError):
    """No setting has that name."""

    status = 2


class WrongType(PrinterSettingsError, TypeError):
    """The value's type does not suit the setting's."""

    status = 3


class OutOfRange(PrinterSettingsError, ValueError):
    """A number outside the setting's range, an enumeration name it lacks, or
    a text too long for its field."""

    status = 4


class NotStored(PrinterSettingsError):
    """The store refused the change; what was stored before stays."""

    status = 5


class StoreUnreachable(PrinterSettingsError):
    """The store cannot be read: no DEVMODE, no private record, no key."""

    status = 6


class BufferTooSmall(PrinterSettingsError):
    """A result did not fit its buffer (the binding retries; seen only when a
    result keeps growing)."""

    status = 7


class NoMemory(PrinterSettingsError, MemoryError):
    """The library could not get memory."""

    status = 8


class NotRepresentable(PrinterSettingsError, ValueError):
    """A character of the text has no place in the ANSI code page."""

    status = 9


class InvalidArgument(PrinterSettingsError, ValueError):
    """An argument the C interface cannot take: text that cannot be UTF-8
    (a lone surrogate), a NUL inside a text."""

    status = 10


class ReadOnly(PrinterSettingsError):
    """The setting can be read but not changed."""

    status = 11


class NoSuchPaper(PrinterSettingsError, LookupError):
    """The paper catalogue has no paper of that id or name."""

    status = 12


class NotApplicable(PrinterSettingsError):
    """The setting cannot change in the printer's present state."""

    status = 13


class NotInDevMode(PrinterSettingsError, KeyError):
    """The setting is kept in the registry: an edit or a snapshot has it not
    (it is no key of theirs either, so ``get`` answers its default)."""

    status = 14


class NotADevMode(PrinterSettingsError, ValueError):
    """The bytes given are no DEVMODE: shorter than its public part, or than
    its dmSize and dmDriverExtra claim."""

    status = 15


ERRORS: Dict[int, Type[PrinterSettingsError]] = {cls.status: cls for cls in (
    NoSuchPrinter, NoSuchSetting, WrongType, OutOfRange, NotStored, StoreUnreachable,
    BufferTooSmall, NoMemory, NotRepresentable, InvalidArgument, ReadOnly, NoSuchPaper,
    NotApplicable, NotInDevMode, NotADevMode)}
