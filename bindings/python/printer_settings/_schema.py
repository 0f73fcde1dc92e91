"""The library's list of settings, read once per process and kept in a dict
by name."""

from __future__ import annotations

from dataclasses import dataclass
from types import MappingProxyType
from typing import Dict, List, Mapping, Optional

from ._errors import NoSuchSetting
from ._library import load

_TYPES = {0: "integer", 1: "boolean", 2: "enumeration", 3: "text", 4: "paper"}
_STORES = {0: "devmode", 1: "private-record", 2: "registry"}
_UNITS = {0: None, 1: "utf-16", 2: "ansi-bytes"}


@dataclass(frozen=True)
class Setting:
    """One entry of the library's list of settings.

    ``type`` is integer, boolean, enumeration, text or paper; ``store`` is
    devmode, private-record or registry (an edit and a snapshot hold the first
    two). ``minimum``..``maximum`` is what a setter takes; when ``clamps`` the
    library stores it within ``clamp_minimum``..``clamp_maximum``. A text's
    field holds ``text_capacity`` ``text_units`` (utf-16 or ansi-bytes),
    terminator included. ``values`` maps an enumeration's names to numbers.
    ``secret`` marks a password; ``writable`` is false for a read-only one.
    """

    name: str
    description: str
    type: str
    store: str
    minimum: int
    maximum: int
    clamps: bool
    clamp_minimum: int
    clamp_maximum: int
    text_capacity: int
    text_units: Optional[str]
    values: Mapping[str, int]
    secret: bool
    writable: bool


class Entry:
    """What the binding keeps of a setting beside its Setting: the name as the
    C calls take it, the enumeration's names by number, the result buffer's
    size for a text."""

    __slots__ = ("setting", "key", "type", "in_devmode", "names", "buffer_size")

    def __init__(self, setting: Setting):
        self.setting = setting
        self.key = setting.name.encode("utf-8")
        self.type = setting.type
        self.in_devmode = setting.store != "registry"
        self.names = {number: name for name, number in setting.values.items()}
        # UTF-8 takes at most three bytes for a UTF-16 unit or an ANSI byte.
        self.buffer_size = setting.text_capacity * 3 + 1 if setting.type == "text" else 96


_entries: Optional[Dict[str, Entry]] = None


def _read() -> Dict[str, Entry]:
    lib = load()
    entries = {}
    for i in range(lib.ps_schema_count()):
        info = lib.ps_schema_entry(i).contents
        values = {info.values[v].name.decode("utf-8"): info.values[v].value
                  for v in range(info.value_count)}
        setting = Setting(
            name=info.name.decode("utf-8"), description=info.description.decode("utf-8"),
            type=_TYPES[info.type], store=_STORES[info.store],
            minimum=info.minimum, maximum=info.maximum, clamps=bool(info.clamps),
            clamp_minimum=info.clamp_minimum, clamp_maximum=info.clamp_maximum,
            text_capacity=info.text_capacity, text_units=_UNITS[info.text_units],
            values=MappingProxyType(values), secret=bool(info.secret),
            writable=bool(info.writable))
        entries[setting.name] = Entry(setting)
    return entries


def entries() -> Dict[str, Entry]:
    """Every entry by name, in the library's order."""
    global _entries
    if _entries is None:
        _entries = _read()
    return _entries


def entry(name: object) -> Entry:
    """The entry of that name; NoSuchSetting when there is none."""
    try:
        return entries()[name]  # type: ignore[index]
    except (KeyError, TypeError):
        raise NoSuchSetting(f"{name}: no setting of that name", 2, str(name)) from None


def schema() -> List[Setting]:
    """Every setting, in the library's order."""
    return [e.setting for e in entries().values()]


def find_setting(name: str) -> Setting:
    """The setting of that name; NoSuchSetting when there is none."""
    return entry(name).setting
