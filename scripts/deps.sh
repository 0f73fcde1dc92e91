# Sourced by the scripts: installs the Debian packages that are missing.
# Usage: ensure_packages [--with-recommends] pkg...
# Names the packages on one line; the package manager's output goes to
# build/deps.log, which a failure names. A package of the architecture i386
# (pkg:i386) adds that architecture to dpkg first.
ensure_packages() {
  local recommends=--no-install-recommends
  if [ "${1:-}" = --with-recommends ]; then
    recommends=""
    shift
  fi
  local missing=()
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local log
  log="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/build/deps.log"
  mkdir -p "$(dirname "$log")"
  echo "Installing Debian packages: ${missing[*]} (output in $log)"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  {
    echo "== $(date -u '+%F %T') installing: ${missing[*]}"
    if printf '%s\n' "${missing[@]}" | grep -q ':i386$' &&
      ! dpkg --print-foreign-architectures | grep -qx i386; then
      $sudo dpkg --add-architecture i386 || return 1
    fi
    $sudo apt-get update &&
      DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y $recommends "${missing[@]}"
  } >>"$log" 2>&1 || {
    echo "error: installing the Debian packages failed; the package manager's output is in $log" >&2
    return 1
  }
}

# What the native build, its tests and the tool need: the build (CMake with
# Ninja for the presets, make for the consumer test's Makefile and the
# README's plain CMake build), the libraries, clang-format and git for the
# format check, Python and pytest for the Python binding's tests, venv, pip,
# setuptools and wheel for installing that binding offline, Mono's C#
# compiler and runtime for the .NET binding's.
NATIVE_PACKAGES=(cmake ninja-build make g++ pkg-config git libgtest-dev libbenchmark-dev
  libsqlite3-dev libcli11-dev nlohmann-json3-dev clang-format python3 python3-pytest
  python3-venv python3-pip python3-setuptools python3-wheel mono-mcs mono-runtime)

# What scripts/fuzz.sh needs besides: clang and its libFuzzer runtime.
FUZZ_PACKAGES=(clang libclang-rt-14-dev)

# What scripts/test-windows.sh needs: the MinGW-w64 cross compilers (with
# their binutils: windres, dlltool), llvm-dlltool, GoogleTest's sources for
# the cross build, Wine (32-bit and 64-bit, hence i386 multi-arch) and a
# private CUPS print server with its client tools (lpadmin, lpstat).
WINDOWS_PACKAGES=(cmake ninja-build g++-mingw-w64-i686 g++-mingw-w64-x86-64 binutils-mingw-w64-i686
  binutils-mingw-w64-x86-64 llvm googletest wine wine32:i386 wine64 cups cups-client cups-daemon)
