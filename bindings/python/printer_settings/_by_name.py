"""Settings by name over one handle, as a mapping: a printer's, an edit's or a
snapshot's, whose C functions differ only in their prefix."""

from __future__ import annotations

import ctypes
from typing import Any, Dict, Iterator, List, Mapping, MutableMapping, Optional, Tuple, Union

from ._errors import OutOfRange, WrongType
from ._handle import Handle
from ._library import BUFFER_TOO_SMALL, check, error, utf8
from ._schema import Entry, entries, entry

Value = Union[int, bool, str]

# The paper id of the custom-size paper, and the name the tool's JSON gives it.
_CUSTOM_SIZE_ID = 256
_CUSTOM_SIZE_NAME = "custom-size"


class _Calls:
    """The getters and setters of one prefix, looked up once."""

    def __init__(self, lib: Any, prefix: str):
        self.get_int = getattr(lib, prefix + "get_int")
        self.get_bool = getattr(lib, prefix + "get_bool")
        self.get_text = getattr(lib, prefix + "get_text")
        self.set_int = getattr(lib, prefix + "set_int", None)
        self.set_bool = getattr(lib, prefix + "set_bool", None)
        self.set_text = getattr(lib, prefix + "set_text", None)
        # An edit and a snapshot hold a DEVMODE; a printer answers through a
        # snapshot.
        self.has_private_record = getattr(lib, prefix + "has_private_record", None)


class Settings(Handle, Mapping[str, Value]):
    """Reads settings by name: ``view[name]``, ``name in view``, iteration
    over the names in the library's order, ``len``, ``get``, ``items``.

    Values come in their Python types: an integer as int, a boolean as bool,
    a text as str, an enumeration as its value's name (an int when the value
    has none), a paper as its name ("custom-size" for the custom-size paper;
    an int id when the catalogue lacks it). ``number(name)`` gives the number
    behind any of them, a paper's id included."""

    _prefix = "ps_"
    # An edit and a snapshot hold one DEVMODE's settings only: the others are
    # no keys of theirs, and reading one raises NotInDevMode. Nor are the
    # private record's settings when that DEVMODE lacks the record.
    _devmode_only = False

    def __init__(self, handle: ctypes.c_void_p, source: str):
        super().__init__(handle, source)
        self._calls = _Calls(self._lib, self._prefix)
        self._keys: Optional[Dict[str, None]] = None
        if self._devmode_only:  # one DEVMODE, read once: its keys stay
            held = self.has_private_record
            self._keys = dict.fromkeys(
                n for n, e in entries().items()
                if e.in_devmode and (held or e.setting.store != "private-record"))

    def _names(self) -> List[str]:
        self._live()
        return list(entries()) if self._keys is None else list(self._keys)

    @property
    def has_private_record(self) -> bool:
        """Whether the DEVMODE holds the driver's private record; without it
        reading one of the record's settings raises StoreUnreachable."""
        if self._calls.has_private_record is None:
            with getattr(self, "snapshot")() as snapshot:
                return bool(snapshot.has_private_record)
        held = ctypes.c_int()
        check(self._calls.has_private_record(self._live(), ctypes.byref(held)),
              "private record")
        return bool(held.value)

    # -- Mapping --

    def __getitem__(self, name: str) -> Value:
        """The setting's value in its Python type (see the class)."""
        e = entry(name)
        kind = e.type
        if kind == "integer":
            return self._number(e)
        if kind == "boolean":
            return bool(self._read_int(self._calls.get_bool, e))
        if kind == "enumeration":
            number = self._number(e)
            return e.names.get(number, number)
        if kind == "paper":
            return self._paper(e)
        return self._text(e)

    def __iter__(self) -> Iterator[str]:
        """The names, in the library's order."""
        return iter(self._names())

    def __len__(self) -> int:
        """How many settings the view holds."""
        return len(self._names())

    def __contains__(self, name: object) -> bool:
        """Whether the view holds a setting of that name."""
        self._live()
        if not isinstance(name, str):
            return False
        return name in entries() if self._keys is None else name in self._keys

    def get(self, name: str, default: Any = None) -> Any:
        """The setting's value when the view holds it, else `default`."""
        return self[name] if name in self else default

    def number(self, name: str) -> int:
        """The number behind the value: an integer, an enumeration's number,
        a paper's id, 0 or 1 for a boolean."""
        e = entry(name)
        if e.type == "boolean":
            return self._read_int(self._calls.get_bool, e)
        return self._number(e)

    # -- Reading --

    def _read_int(self, function: Any, e: Entry) -> int:
        value = ctypes.c_int()
        status = function(self._live(), e.key, ctypes.byref(value))
        if status:
            raise error(status, e.setting.name)
        return value.value

    def _number(self, e: Entry) -> int:
        return self._read_int(self._calls.get_int, e)

    def _text(self, e: Entry) -> str:
        size = e.buffer_size
        needed = ctypes.c_size_t(0)
        while True:  # a result that grew since the size was learnt asks again
            buffer = ctypes.create_string_buffer(size)
            status = self._calls.get_text(self._live(), e.key, buffer, size, ctypes.byref(needed))
            if status != BUFFER_TOO_SMALL:
                check(status, e.setting.name)
                return buffer.value.decode("utf-8")
            size = needed.value

    def _paper(self, e: Entry) -> Union[str, int]:
        paper_id = self._number(e)
        if paper_id == _CUSTOM_SIZE_ID:
            return _CUSTOM_SIZE_NAME
        name = self._text(e)
        # The C getter gives the id in decimal when the catalogue lacks it.
        return paper_id if name == str(paper_id) else name


class WritableSettings(Settings, MutableMapping[str, Value]):
    """Reads and writes settings by name: ``view[name] = value``, ``update``.

    A value is a bool, an int (a number, an enumeration's number, a paper's
    id) or a str (a text, an enumeration's name, a paper's name or
    "custom-size"). A refused value raises and stores nothing. Settings
    cannot be deleted. Two views are equal only when they are the same
    object: a comparison does not read settings."""

    __eq__ = object.__eq__
    __hash__ = object.__hash__

    def __setitem__(self, name: str, value: Value) -> None:
        """Sets the setting (see the class)."""
        e = entry(name)
        label = e.setting.name
        call, argument = self._how_to_set(e, value)
        status = call(self._live(), e.key, argument)
        if status:
            raise error(status, label)

    def __delitem__(self, name: str) -> None:
        """Refused: every setting always has a value."""
        raise TypeError(f"{name}: a setting cannot be deleted")

    def _how_to_set(self, e: Entry, value: Value) -> Tuple[Any, Any]:
        label = e.setting.name
        if isinstance(value, bool):
            return self._calls.set_bool, int(value)
        if isinstance(value, int):
            if not -2**31 <= value < 2**31:
                raise OutOfRange(f"{label}: {value} is outside the setting's range", 4, label)
            return self._calls.set_int, value
        if isinstance(value, str):
            if e.type == "paper" and value == _CUSTOM_SIZE_NAME:
                return self._calls.set_int, _CUSTOM_SIZE_ID
            return self._calls.set_text, utf8(value, label)
        raise WrongType(f"{label}: bool, int or str expected, not {type(value).__name__}", 3,
                        label)
