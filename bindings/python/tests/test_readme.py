"""The README's Python session, run as a doctest in a process of its own over
a fresh machine (the library reads the machine's name once per process)."""

import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
README = os.path.join(HERE, "..", "..", "..", "README.md")


def test_the_readme_session_runs_as_shown(tmp_path):
    with open(README, encoding="utf-8") as f:
        text = f.read()
    section = text[text.index("### From Python"):]
    session = tmp_path / "session.txt"
    session.write_text(re.search(r"```python\n(.*?)```", section, re.S).group(1))
    env = dict(os.environ, PRINTER_SETTINGS_MACHINE=str(tmp_path / "readme.db"),
               PYTHONPATH=os.path.join(HERE, ".."))
    run = subprocess.run([sys.executable, "-m", "doctest", str(session)], env=env,
                         capture_output=True, text=True)
    assert run.returncode == 0, run.stdout + run.stderr
