#!/bin/bash
# Installs a build into a fresh prefix and the Python binding from it into a
# fresh virtual environment with pip, offline and without build isolation,
# as the README says; then a program outside the source tree imports the
# installed package, which loads the library copied beside it (ahead of a
# PRINTER_SETTINGS_LIBRARY that names nothing), and sets and reads a setting.
#   python.sh BUILD_DIR WORK_DIR [PYTHON]
set -euo pipefail
build=${1:?build directory}
work=${2:?work directory}
python=${3:-python3}

rm -rf "$work"
mkdir -p "$work"
cmake --install "$build" --prefix "$work/installed" >/dev/null
package=$work/installed/share/printer-settings/python
# Debian's setuptools builds a wheel only with the wheel package, which a
# bare environment lacks: the environment sees the system's.
"$python" -m venv --system-site-packages "$work/env"
"$work/env/bin/pip" install --quiet --no-index --no-build-isolation "$package"

cd "$work"
PRINTER_SETTINGS_MACHINE=$work/machine.db PRINTER_SETTINGS_LIBRARY=$work/no-such-library.so \
  "$work/env/bin/python" - "$work/env" <<'EOF'
import os
import sys

import printer_settings as ps
from printer_settings._library import load

env = os.path.realpath(sys.argv[1])
here = os.path.dirname(os.path.realpath(ps.__file__))
assert here.startswith(env + os.sep), f"imported from {here}, not from {env}"
assert os.path.isfile(os.path.join(here, "py.typed")), "py.typed is not installed"
library = os.path.realpath(load()._name)
assert os.path.dirname(library) == here, f"loaded {library}, not the copy beside the package"
with ps.Printer("Virtual Printer") as p:
    p["jpeg-quality"] = 77
    assert p["jpeg-quality"] == 77
print(f"printer_settings {ps.__version__} from {here}")
EOF
