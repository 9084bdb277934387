# bash completion for zelvik, zelvik-dump and zelvik-editor: their options,
# and file names wherever a program reads a path. The file names are left
# to readline's own completion of files (compopt -o default with no
# candidate of ours), which quotes what it inserts however the name is
# spelt: blanks, quotes, non-ASCII letters, a leading -.

# Sets _zelvik_cword to the index of the word under the cursor and
# _zelvik_cur to that word up to the cursor, counting the words as the
# shell will pass them: bash splits COMP_WORDS at : and = as well, which
# would miscount the words after a file name such as a:b.txt. Sets
# _zelvik_dashes when a word before it is --.
_zelvik_word() {
  local line=${COMP_LINE:0:COMP_POINT} rest word i words=0
  _zelvik_cur=
  _zelvik_dashes=
  for ((i = 0; i <= COMP_CWORD; i++)); do
    word=${COMP_WORDS[i]}
    rest=${line#"${line%%[![:space:]]*}"}
    # A piece that follows the last one with no blank between belongs to
    # the same word.
    if ((i == 0)) || [ ${#rest} -ne ${#line} ]; then
      ((words > 1)) && [ "$_zelvik_cur" = -- ] && _zelvik_dashes=1
      words=$((words + 1))
      _zelvik_cur=
    fi
    if ((i == COMP_CWORD)); then
      _zelvik_cur+=${rest:0:${#word}}
    else
      _zelvik_cur+=$word
    fi
    line=${rest:${#word}}
  done
  _zelvik_cword=$((words - 1))
}

# Offers the options among $1 that begin with the word being completed.
_zelvik_options() {
  local option
  COMPREPLY=()
  for option in $1; do
    [[ $option == "$_zelvik_cur"* ]] && COMPREPLY+=("$option")
  done
}

# zelvik: the option first, then the quest file, the set file and the
# details file, whatever they begin with (zelvik reads the three words
# after the option as paths).
_zelvik() {
  local _zelvik_cword _zelvik_cur _zelvik_dashes
  _zelvik_word
  COMPREPLY=()
  if ((_zelvik_cword == 1)); then
    _zelvik_options '-3 -U -h --help --version'
  elif ((_zelvik_cword <= 4)); then
    case ${COMP_WORDS[1]} in
      -h | --help | --version) ;;
      *) compopt -o default ;;
    esac
  fi
}

# zelvik-dump: options anywhere, each a word of its own, up to --; the
# other words, and every word after --, are paths (- alone is standard
# output).
_zelvik_dump() {
  local _zelvik_cword _zelvik_cur _zelvik_dashes
  _zelvik_word
  COMPREPLY=()
  if [[ $_zelvik_cur == -* && -z $_zelvik_dashes ]]; then
    _zelvik_options '-3 -U -f -h --help --version --'
  else
    compopt -o default
  fi
}

# zelvik-editor: its two options, and no file.
_zelvik_editor() {
  local _zelvik_cword _zelvik_cur _zelvik_dashes
  _zelvik_word
  COMPREPLY=()
  ((_zelvik_cword == 1)) && _zelvik_options '-h --help --version'
}

complete -F _zelvik zelvik
complete -F _zelvik_dump zelvik-dump
complete -F _zelvik_editor zelvik-editor
