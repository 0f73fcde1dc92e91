# bash completion for printer-settings. The candidates come from the tool
# itself (its hidden __complete command), so they follow its commands,
# options, settings and printers.

_printer_settings() {
  # bash splits NAME=VALUE at '='; the tool takes the words whole.
  local -a words=()
  local i w
  for ((i = 1; i <= COMP_CWORD; i++)); do
    w=${COMP_WORDS[i]}
    if ((${#words[@]} > 0)) && [[ $w == "=" || ${COMP_WORDS[i - 1]} == "=" ]]; then
      words[-1]+=$w
    else
      words+=("$w")
    fi
  done
  # A printer name typed with escaped spaces.
  words[-1]=${words[-1]//\\ / }
  local cur=${words[-1]}

  local -a found=()
  local line
  while IFS= read -r line; do
    found+=("${line%%$'\t'*}")
  done < <(printer-settings __complete -- "${words[@]}" 2>/dev/null)

  # What bash replaces starts after the last '=' of the word.
  local prefix=""
  if [[ $cur == *=* && $COMP_WORDBREAKS == *=* ]]; then
    prefix=${cur%"${cur##*=}"}
  fi
  COMPREPLY=()
  local candidate quoted nospace=0
  for candidate in "${found[@]}"; do
    [[ $candidate == *= ]] && nospace=1
    candidate=${candidate#"$prefix"}
    [[ -z $candidate ]] && continue
    printf -v quoted '%q' "$candidate"
    COMPREPLY+=("$quoted")
  done
  ((nospace)) && compopt -o nospace 2>/dev/null
  return 0
}

complete -o default -F _printer_settings printer-settings
