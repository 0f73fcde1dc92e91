#!/usr/bin/env bash
# The bash completion script, sourced as bash loads it and called as bash
# calls it, over the built tool on a temporary machine: COMPREPLY for a
# partial command, setting name, named value and printer name.
set -u
tool=$1
script=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export PRINTER_SETTINGS_MACHINE=$dir/machine.db HOME=$dir
unset XDG_STATE_HOME
PATH=$(dirname "$tool"):$PATH
# bash's own default, which splits NAME=VALUE at '='.
COMP_WORDBREAKS=$' \t\n"\'><=;|&(:'
source "$script"

failures=0
# expect "REPLY..." WORD...: the words as bash splits the line, the cursor
# at the end of the last one.
expect() {
  local want=$1
  shift
  COMP_WORDS=(printer-settings "$@")
  COMP_CWORD=$#
  COMP_LINE="printer-settings $*"
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  _printer_settings
  if [[ "${COMPREPLY[*]}" != "$want" ]]; then
    echo "after '$*': COMPREPLY is '${COMPREPLY[*]}', expected '$want'"
    failures=$((failures + 1))
  fi
}

expect "show set" s
expect "jpeg-quality=" set jpeg-q
expect "color-depth=" set color-d
expect "mono" set color-depth = m
expect "true-color" set color-depth = tr
expect "true false" set overwrite-existing-file =
expect "Virtual\\ Printer" --printer Vir
expect "" set no-such-setting = x

if ((failures > 0)); then exit 1; fi
echo "bash completion: all cases passed"
