"""How much the Python binding adds to a read by name: `printer[name]` and
`snapshot[name]` against the bare ctypes call they make (ps_get_int,
ps_snapshot_get_int), for an integer and an enumeration, and a whole
enumeration `dict(printer)` against the bare loop over the schema.

    PRINTER_SETTINGS_LIBRARY=build/native/libprintersettings.so \\
        python3 bench/python_lookup.py [--repeat N]

It runs over a machine of its own in a temporary directory and prints each
case's time per call and its ratio to the bare call."""

import argparse
import ctypes
import os
import sys
import tempfile
import timeit

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "bindings", "python"))


def best(statement, number, repeat):
    """The fastest of `repeat` runs, in microseconds per call."""
    return min(timeit.repeat(statement, number=number, repeat=repeat)) / number * 1e6


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--repeat", type=int, default=5)
    parser.add_argument("--number", type=int, default=20000)
    args = parser.parse_args()

    machine = tempfile.mkdtemp(prefix="ps-bench-")
    os.environ["PRINTER_SETTINGS_MACHINE"] = os.path.join(machine, "machine.db")
    import printer_settings as ps
    from printer_settings._library import load

    lib = load()
    printer = ps.Printer("Virtual Printer")
    snapshot = printer.snapshot()
    handle, snap_handle = printer._live(), snapshot._live()
    value = ctypes.c_int()
    buffer = ctypes.create_string_buffer(4096)
    needed = ctypes.c_size_t()
    # What the binding calls for each setting: a paper's id and its name.
    reads = []
    for s in ps.schema():
        key = s.name.encode()
        if s.type in ("integer", "enumeration", "paper"):
            reads.append((lib.ps_get_int, key, False))
        if s.type == "boolean":
            reads.append((lib.ps_get_bool, key, False))
        if s.type in ("text", "paper"):
            reads.append((lib.ps_get_text, key, True))

    def bare(function, h, key):
        def call():
            function(h, key, ctypes.byref(value))
        return call

    def bare_all():
        for function, key, text in reads:
            if text:
                function(handle, key, buffer, len(buffer), ctypes.byref(needed))
            else:
                function(handle, key, ctypes.byref(value))

    number, repeat = args.number, args.repeat
    rows = []
    for label, name in (("integer", "jpeg-quality"), ("enumeration", "image-format")):
        key = name.encode()
        c = best(bare(lib.ps_get_int, handle, key), number, repeat)
        py = best(lambda: printer[name], number, repeat)
        rows.append((f'printer["{name}"] ({label})', py, c))
        c = best(bare(lib.ps_snapshot_get_int, snap_handle, key), number, repeat)
        py = best(lambda: snapshot[name], number, repeat)
        rows.append((f'snapshot["{name}"] ({label})', py, c))
    few = max(1, number // len(reads) // 10)
    c = best(bare_all, few, repeat)
    py = best(lambda: dict(printer), few, repeat)
    rows.append(("dict(printer) (every setting)", py, c))

    print(f"{'case':48} {'binding µs':>11} {'bare µs':>9} {'ratio':>6}")
    for label, py, c in rows:
        print(f"{label:48} {py:11.2f} {c:9.2f} {py / c:6.1f}")
    snapshot.close()
    printer.close()


if __name__ == "__main__":
    main()
