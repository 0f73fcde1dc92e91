"""The records a printer hands out beside its settings: papers and the page
header and footer."""

from __future__ import annotations

from dataclasses import dataclass


@dataclass(frozen=True)
class Paper:
    """One paper of the printer's catalogue: ``id`` is what page-size takes,
    ``width`` and ``height`` are in tenths of a millimetre."""

    id: int
    name: str
    width: int
    height: int


@dataclass
class PageBand:
    """The page header or footer as the registry keeps it. ``edge_margin`` is
    the header's top margin or the footer's bottom margin."""

    content: str = ""
    font_name: str = ""
    font_size: int = 0
    left_margin: int = 0
    edge_margin: int = 0
