#!/usr/bin/env python3
"""How the tool's commands grow with the printer's custom papers.

Spawns the built tool as a user would, over a machine file of its own with
10, 100 and 1,000 custom papers, and times `get jpeg-quality`, `set
jpeg-quality=N` and `papers list` (the median of --rounds runs each). With
several --tool options the tools run side by side, round by round, so that a
busy machine slows them alike (the last one imports the papers for all:
give the newest last). Prints each time and the growth: get and set
at 1,000 papers against 10, papers list at 1,000 against 100.

    bench/tool_growth.py --tool build/native/tools/printer-settings/printer-settings
    bench/tool_growth.py --short ...   (100 papers at most, 3 rounds: for CI)
"""
import argparse
import json
import os
import shutil
import statistics
import subprocess
import tempfile
import time

COMMANDS = {
    "get": lambda i: ["get", "jpeg-quality"],
    "set": lambda i: ["set", f"jpeg-quality={50 + i % 2}"],
    "papers list": lambda i: ["papers", "list"],
}


def run(tool, machine, args):
    started = time.perf_counter()
    done = subprocess.run([tool, "--machine", machine, *args], stdout=subprocess.DEVNULL,
                          stderr=subprocess.PIPE, text=True)
    elapsed = time.perf_counter() - started
    if done.returncode != 0:
        raise SystemExit(f"{tool} {' '.join(args)}: exit {done.returncode}: {done.stderr}")
    return elapsed


def machine_with_papers(tool, directory, papers):
    """A machine file whose default printer has `papers` custom papers."""
    machine = os.path.join(directory, f"machine-{papers}.db")
    profile = os.path.join(directory, f"papers-{papers}.json")
    with open(profile, "w", encoding="utf-8") as f:
        json.dump({"printer-settings-profile": 1, "settings": {},
                   "custom-papers": [{"name": f"Paper {i}", "width-tenths-mm": 1000 + i,
                                      "height-tenths-mm": 1500} for i in range(papers)]}, f)
    run(tool, machine, ["import", profile])
    return machine


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--tool", action="append", required=True, help="a built tool (repeatable)")
    parser.add_argument("--rounds", type=int, default=7)
    parser.add_argument("--short", action="store_true", help="10 and 100 papers, 3 rounds")
    options = parser.parse_args()
    sizes = [10, 100] if options.short else [10, 100, 1000]
    rounds = 3 if options.short else options.rounds

    directory = tempfile.mkdtemp(prefix="ps-tool-growth-")
    try:
        machines = {}
        for k, t in enumerate(options.tool):
            own = os.path.join(directory, str(k))
            os.mkdir(own)
            for n in sizes:
                machines[(t, n)] = machine_with_papers(options.tool[-1], own, n)
        times = {(t, n, c): [] for t in options.tool for n in sizes for c in COMMANDS}
        for i in range(rounds):
            for n in sizes:
                for c, args in COMMANDS.items():
                    for t in options.tool:
                        times[(t, n, c)].append(run(t, machines[(t, n)], args(i)))
    finally:
        shutil.rmtree(directory, ignore_errors=True)

    medians = {k: statistics.median(v) for k, v in times.items()}
    print(f"median of {rounds} runs, milliseconds")
    print("| tool | command | " + " | ".join(f"{n} papers" for n in sizes) + " | growth |")
    print("|---|---|" + "---|" * len(sizes) + "---|")
    for t in options.tool:
        for c in COMMANDS:
            cells = " | ".join(f"{medians[(t, n, c)] * 1000:.1f}" for n in sizes)
            base = 100 if c == "papers list" and 100 in sizes and sizes[-1] != 100 else sizes[0]
            growth = medians[(t, sizes[-1], c)] / medians[(t, base, c)]
            print(f"| {t} | {c} | {cells} | {growth:.1f}x ({sizes[-1]} vs {base}) |")


if __name__ == "__main__":
    main()
