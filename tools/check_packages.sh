#!/usr/bin/env bash
# Builds the packages and checks what they hold: the .tar.gz and the .deb
# from a Linux build, the .zip from a Windows build, each with the editor
# page of the web build; then unpacks the .deb into a scratch folder, runs
# its programs, reads its man pages, follows the links of the README and of
# the reference pages it ships, and checks how its programs were built.
#   check_packages.sh LINUX_BUILD_DIR [WINDOWS_BUILD_DIR]
set -euo pipefail
linux=$(cd "$1" && pwd)
windows=${2:+$(cd "$2" && pwd)}
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$linux/CMakeCache.txt")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0

# Fails unless every relative link of the Markdown files below the folder
# `$1` leads to a file there and, with a #part, to one of its headings.
check_links() {
  local root=$1 file link target anchor
  while IFS= read -r file; do
    while IFS= read -r link; do
      case $link in http*|mailto:*) continue ;; esac
      target=${link%%#*}
      anchor=${link#"$target"}
      anchor=${anchor#\#}
      if [ -z "$target" ]; then
        target=$file
      else
        target=$(dirname "$file")/$target
      fi
      if [ ! -f "$target" ]; then
        echo "${file#"$root"/}: the link $link leads to no file"
        failed=1
      elif [ -n "$anchor" ] && ! grep '^#' "$target" | sed 's/^#* *//' | tr 'A-Z ' 'a-z-' |
        sed 's/[^a-z0-9_-]//g' | grep -qx -- "$anchor"; then
        echo "${file#"$root"/}: the link $link leads to no heading"
        failed=1
      fi
    done < <(grep -o '](\([^)]*\))' "$file" | sed 's/^](//; s/)$//')
  done < <(find "$root" -name '*.md')
}

# Fails unless the listing `$1` holds every path that follows.
expect() {
  local listing=$1
  shift
  for path in "$@"; do
    if ! grep -qE "(^|[ /])${path//./\\.}\$" <<<"$listing"; then
      echo "missing: $path"
      failed=1
    fi
  done
}

(cd "$linux" && rm -f zelvik-*.tar.gz zelvik_*.deb && cpack -G TGZ >/dev/null && cpack -G DEB >/dev/null)
tgz=$(tar tzf "$linux/zelvik-$version-Linux.tar.gz")
echo "== zelvik-$version-Linux.tar.gz"
echo "$tgz"
expect "$tgz" bin/zelvik bin/zelvik-dump share/man/man1/zelvik.1.gz share/man/man1/zelvik-dump.1.gz \
  share/doc/zelvik/README.md share/doc/zelvik/LICENSE share/doc/zelvik/CHANGELOG.md \
  share/doc/zelvik/docs/formats.md share/doc/zelvik/docs/reliability.md share/doc/zelvik/docs/development.md \
  share/doc/zelvik/examples/sets.txt share/doc/zelvik/examples/quest.txt share/zelvik/zelvik-editor.html \
  share/bash-completion/completions/zelvik share/bash-completion/completions/zelvik-dump

deb=$(ls "$linux"/zelvik_"$version"_*.deb)
echo "== $(basename "$deb")"
dpkg-deb -f "$deb"
for field in "Package: zelvik" "Version: $version" "Section: utils" "Maintainer: " "Depends: libc6"; do
  dpkg-deb -f "$deb" | grep -q "^$field" || { echo "control field missing: $field"; failed=1; }
done
contents=$(dpkg-deb -c "$deb" | awk '{print $NF}')
expect "$contents" usr/bin/zelvik usr/bin/zelvik-dump usr/share/man/man1/zelvik.1.gz \
  usr/share/man/man1/zelvik-dump.1.gz usr/share/doc/zelvik/LICENSE usr/share/doc/zelvik/README.md \
  usr/share/doc/zelvik/CHANGELOG.md usr/share/doc/zelvik/docs/formats.md usr/share/doc/zelvik/docs/reliability.md \
  usr/share/doc/zelvik/docs/development.md usr/share/doc/zelvik/changelog.gz usr/share/doc/zelvik/copyright \
  usr/share/zelvik/zelvik-editor.html usr/share/bash-completion/completions/zelvik \
  usr/share/bash-completion/completions/zelvik-dump

# Debian's own checks of a package: no error, no warning, and none of its
# notes on hardening.
if command -v lintian >/dev/null; then
  echo "== lintian"
  if ! report=$(lintian --display-info --fail-on error,warning "$deb" 2>&1); then
    echo "lintian finds errors or warnings:"
    failed=1
  fi
  grep -v 'running with root privileges' <<<"$report" || true
  if grep -q 'hardening-' <<<"$report"; then
    echo "lintian finds programs built without hardening"
    failed=1
  fi
else
  echo "lintian is not installed"
  failed=1
fi

# The unpacked package works as installed.
dpkg-deb -x "$deb" "$scratch/root"
[ "$("$scratch/root/usr/bin/zelvik-dump" --version)" = "zelvik-dump $version" ] || {
  echo "zelvik-dump --version does not print zelvik-dump $version"
  failed=1
}
for page in zelvik zelvik-dump; do
  text=$(MANWIDTH=80 man -l "$scratch/root/usr/share/man/man1/$page.1.gz" 2>&1)
  for heading in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" EXAMPLES "SEE ALSO"; do
    grep -q "^$heading" <<<"$text" || { echo "$page(1) has no $heading"; failed=1; }
  done
  # The reference the page sends the reader to is where it says.
  grep -q '/usr/share/doc/zelvik/docs/' <<<"$text" || {
    echo "$page(1) does not name /usr/share/doc/zelvik/docs/"
    failed=1
  }
done
[ -f "$scratch/root/usr/share/doc/zelvik/docs/formats.md" ] || { echo "no formats.md where the man pages say"; failed=1; }
check_links "$scratch/root/usr/share/doc/zelvik"
for program in zelvik zelvik-dump; do
  if readelf -S "$scratch/root/usr/bin/$program" | grep -q '\.comment'; then
    echo "$program has a .comment section"
    failed=1
  fi
done
# The completion offers each program's options.
for program in zelvik zelvik-dump; do
  offered=$(bash -c 'source "$1"; COMP_WORDS=("$2" -); COMP_CWORD=1; "$(complete -p "$2" | sed "s/.*-F \([^ ]*\) .*/\1/")"; echo "${COMPREPLY[*]}"' \
    completion "$scratch/root/usr/share/bash-completion/completions/$program" "$program")
  grep -q -- '-3 -U' <<<"$offered" || { echo "the bash completion of $program offers \"$offered\""; failed=1; }
done

if [ -n "$windows" ]; then
  (cd "$windows" && rm -f zelvik-*.zip && cpack -G ZIP >/dev/null)
  zip=$(cmake -E tar tf "$windows/zelvik-$version-windows-x86_64.zip")
  echo "== zelvik-$version-windows-x86_64.zip"
  echo "$zip"
  # No folder around the files: unpacked beside a template folder, the
  # programs find it.
  for path in zelvik.exe zelvik-dump.exe README.md LICENSE CHANGELOG.md docs/formats.md docs/reliability.md \
    docs/development.md examples/sets.txt examples/quest.txt zelvik-editor.html; do
    grep -qx "$path" <<<"$zip" || { echo "missing at the top of the .zip: $path"; failed=1; }
  done
  mkdir "$scratch/zip"
  (cd "$scratch/zip" && cmake -E tar xf "$windows/zelvik-$version-windows-x86_64.zip")
  check_links "$scratch/zip"
  if command -v x86_64-w64-mingw32-objdump >/dev/null; then
    for program in zelvik.exe zelvik-dump.exe; do
      flags=$(x86_64-w64-mingw32-objdump -p "$scratch/zip/$program")
      for flag in DYNAMIC_BASE NX_COMPAT HIGH_ENTROPY_VA; do
        grep -q "$flag" <<<"$flags" || { echo "$program is built without $flag"; failed=1; }
      done
    done
  fi
fi

[ "$failed" = 0 ] && echo "packages hold what they should"
exit "$failed"
