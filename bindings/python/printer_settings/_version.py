"""The binding's version: the project's, which the library it ships with has."""

__version__ = "0.2.0"
