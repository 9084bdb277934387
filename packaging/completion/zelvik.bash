# bash completion for zelvik and zelvik-dump: their options, then files.

_zelvik() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  COMPREPLY=()
  # The option comes first; the three paths follow it.
  if [ "$COMP_CWORD" -eq 1 ]; then
    COMPREPLY=($(compgen -W '-3 -U -h --version' -- "$cur"))
    return
  fi
  [ "$COMP_CWORD" -le 4 ] || return
  compopt -o filenames 2>/dev/null
  COMPREPLY=($(compgen -f -- "$cur"))
}

_zelvik_dump() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  COMPREPLY=()
  # Options may stand anywhere, each a word of its own.
  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W '-3 -U -f -h --help --version -' -- "$cur"))
    return
  fi
  compopt -o filenames 2>/dev/null
  COMPREPLY=($(compgen -f -- "$cur"))
}

complete -F _zelvik zelvik
complete -F _zelvik_dump zelvik-dump
