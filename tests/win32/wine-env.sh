#!/bin/bash
# The Windows test suite's surroundings under Wine: a fresh Wine prefix and a
# private print server with one queue, both kept under one state directory.
#
#   wine-env.sh setup    STATE        make the prefix, start the print server
#   wine-env.sh run      STATE EXE …  run a program in the prefix
#   wine-env.sh run-heap STATE EXE …  the same with Wine's heap checks on; fails
#                                      when Wine reports a heap problem
#   wine-env.sh teardown STATE        stop Wine and the print server
#
# The print server listens on 127.0.0.1 only, keeps its configuration, spool
# and logs under STATE/cups, and has one queue whose jobs go to /dev/null.
set -u

command=${1:?usage: wine-env.sh setup|run|run-heap|teardown STATE [EXE ARGS...]}
state=${2:?state directory missing}
shift 2

queue=ps-print-server
prefix=$state/prefix
cups=$state/cups

wine_environment() {
  export WINEPREFIX=$prefix
  export WINEDLLOVERRIDES="mscoree,mshtml="
  export WINEDEBUG=${PS_WINEDEBUG:--all}
  # A 64-bit prefix when 64-bit Wine is there: a 32-bit program then sees both
  # registry views, as on 64-bit Windows.
  if [ -x /usr/lib/wine/wine64 ] && [ ! -d "$prefix" ]; then export WINEARCH=win64; fi
  if [ -f "$state/env" ]; then
    # shellcheck disable=SC1091
    . "$state/env"
    export CUPS_SERVER PS_SERVER_PRINTER
  fi
}

stop_print_server() {
  if [ -f "$cups/cupsd.pid" ]; then
    pid=$(cat "$cups/cupsd.pid")
    if kill "$pid" 2>/dev/null; then
      for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    fi
    rm -f "$cups/cupsd.pid"
  fi
}

stop_wine() {
  if [ -d "$prefix" ]; then
    WINEPREFIX=$prefix wineserver -k 2>/dev/null
    WINEPREFIX=$prefix wineserver -w 2>/dev/null
  fi
}

# Starts cupsd on the given port; 0 when it answers.
start_print_server_on() {
  local port=$1
  rm -rf "$cups"
  mkdir -p "$cups"/{etc,spool,cache,state,log,tmp}
  cat >"$cups/etc/cupsd.conf" <<EOF
Listen 127.0.0.1:$port
Browsing Off
BrowseLocalProtocols none
DefaultAuthType None
WebInterface No
LogLevel warn
<Location />
  Order allow,deny
  Allow from 127.0.0.1
</Location>
EOF
  cat >"$cups/etc/cups-files.conf" <<EOF
ServerRoot $cups/etc
RequestRoot $cups/spool
CacheDir $cups/cache
StateDir $cups/state
TempDir $cups/tmp
ErrorLog $cups/log/error_log
AccessLog $cups/log/access_log
PageLog $cups/log/page_log
FileDevice Yes
EOF
  if [ "$(id -u)" = 0 ]; then
    echo "SystemGroup root" >>"$cups/etc/cups-files.conf"
  else
    # The daemon runs as the caller, who administers it.
    printf 'SystemGroup %s\nUser %s\nGroup %s\n' "$(id -gn)" "$(id -un)" "$(id -gn)" \
      >>"$cups/etc/cups-files.conf"
  fi
  setsid /usr/sbin/cupsd -f -c "$cups/etc/cupsd.conf" -s "$cups/etc/cups-files.conf" \
    </dev/null >"$cups/log/cupsd.out" 2>&1 &
  echo $! >"$cups/cupsd.pid"
  for _ in $(seq 50); do
    if lpstat -h "127.0.0.1:$port" -r 2>/dev/null | grep -q 'is running'; then return 0; fi
    kill -0 "$(cat "$cups/cupsd.pid")" 2>/dev/null || break
    sleep 0.1
  done
  stop_print_server
  return 1
}

start_print_server() {
  local port
  for try in $(seq 10); do
    port=$((20000 + (RANDOM % 30000)))
    if start_print_server_on "$port"; then
      if lpadmin -h "127.0.0.1:$port" -p "$queue" -E -v file:/dev/null \
        -m drv:///sample.drv/generic.ppd 2>"$cups/log/lpadmin.err"; then
        printf 'CUPS_SERVER=127.0.0.1:%s\nPS_SERVER_PRINTER=%s\n' "$port" "$queue" >"$state/env"
        return 0
      fi
      cat "$cups/log/lpadmin.err" >&2
      stop_print_server
    fi
    echo "print server did not start on port $port (try $try)" >&2
  done
  return 1
}

# Runs a program in the prefix with its output in a file: Wine's own service
# processes, started by the first program of a run, inherit that program's
# output and would otherwise hold the caller's pipe open. A program that hangs
# (a crash whose debugger never returns) is stopped after PS_WINE_TIMEOUT s.
run_logged() {
  local log=$1
  shift
  timeout --kill-after=10 "${PS_WINE_TIMEOUT:-540}" wine "$@" >"$log" 2>&1 </dev/null
}

case $command in
setup)
  started=$(date +%s)
  stop_wine
  stop_print_server
  rm -rf "$state"
  mkdir -p "$state"
  if ! start_print_server; then
    cat "$cups/log/error_log" "$cups/log/cupsd.out" >&2 2>/dev/null
    if [ "$(id -u)" = 0 ]; then
      echo "the private print server could not be started" >&2
      exit 1
    fi
    echo "warning: no private print server; its printer's cases are skipped" >&2
  fi
  wine_environment
  # The null display driver lets hidden windows exist without X; it must be
  # set before the prefix's server starts for good, so the prefix is made,
  # told, and its server stopped before the persistent one starts.
  wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1 || {
    echo "the Wine prefix could not be made" >&2
    exit 1
  }
  wineserver -k 2>/dev/null
  wineserver -w
  # One persistent server for the whole run, so each program starts fast.
  wineserver -p </dev/null >/dev/null 2>&1
  echo "Wine prefix $(grep -o '#arch=.*' "$prefix/system.reg"), print server queue" \
    "${queue}: ready in $(($(date +%s) - started)) s"
  ;;
run)
  wine_environment
  log=$state/run.log
  run_logged "$log" "$@"
  rc=$?
  cat "$log"
  exit $rc
  ;;
run-heap)
  export PS_WINEDEBUG=warn+heap
  wine_environment
  # Wine checks every heap block on every heap call, with guard bytes after
  # each block and freed blocks filled, when the program's global flags ask
  # for it (tail check, free check, parameter and full validation).
  program=$(basename "$1")
  for view in 32 64; do
    WINEDEBUG=-all wine reg add \
      "HKLM\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Image File Execution Options\\$program" \
      /v GlobalFlag /t REG_DWORD /d 0xF0 /f /reg:$view >/dev/null 2>&1 </dev/null
  done
  log=$state/heap-check.log
  run_logged "$log" "$@"
  rc=$?
  grep -v ':heap:' "$log"
  if grep -q ':heap:' "$log"; then
    echo "Wine reported heap problems:" >&2
    grep ':heap:' "$log" | head -50 >&2
    exit 1
  fi
  exit $rc
  ;;
teardown)
  stop_wine
  stop_print_server
  ;;
*)
  echo "unknown command $command" >&2
  exit 2
  ;;
esac
