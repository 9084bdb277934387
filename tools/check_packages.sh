#!/usr/bin/env bash
# Builds the packages and checks what they hold: the .tar.gz and the .deb
# from a Linux build, the .zip from a Windows build, each with the editor
# page of the web build; then unpacks the .deb into a scratch folder, runs
# its programs, reads its man pages and its changelog, follows the links of
# the README and of the reference pages it ships, opens the editor as the
# menu does, and checks how its programs were built. Last, it builds every
# package twice more, from two fresh clones of the last commit at two other
# paths, and compares them byte for byte.
#   check_packages.sh LINUX_BUILD_DIR [WINDOWS_BUILD_DIR]
# ZELVIK_JOBS (default 4) is the number of jobs of those two builds.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
linux=$(cd "$1" && pwd)
windows=${2:+$(cd "$2" && pwd)}
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$linux/CMakeCache.txt")
source=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$linux/CMakeCache.txt")
# The one date of the build (cmake/reproducible.cmake).
date_of() { sed -n 's/^set(ENV{SOURCE_DATE_EPOCH} \([0-9]*\))$/\1/p' "$1/cpack_options.cmake"; }
sde=$(date_of "$linux")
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

# Fails if the listing `$1` holds any path that follows.
expect_none() {
  local listing=$1
  shift
  for path in "$@"; do
    if grep -qE "(^|[ /])${path//./\\.}\$" <<<"$listing"; then
      echo "should not be there: $path"
      failed=1
    fi
  done
}

# Fails unless every entry of the listing `$1` (from tar -tv --full-time
# in UTC) carries the time `$2`, seconds since 1970.
expect_times() {
  local listing=$1 want others
  want=$(TZ=UTC date -d "@$2" '+%Y-%m-%d %H:%M:%S')
  others=$(grep -v -F " $want " <<<"$listing" || true)
  if [ -n "$others" ]; then
    echo "entries not dated $want (SOURCE_DATE_EPOCH $2):"
    echo "$others"
    failed=1
  fi
}

# Fails unless the names of the listing `$1` come in the order of their
# names, each folder's before those of its files and folders, as they do
# whatever order the file system lists them in.
expect_sorted() {
  if [ "$1" != "$(tr '/' '\001' <<<"$1" | LC_ALL=C sort | tr '\001' '/')" ]; then
    echo "$2: the entries are not in the order of their names"
    failed=1
  fi
}

# The text of the items of CHANGELOG.md's latest version, and those of the
# Debian changelog's latest entry, each as one line of words.
markdown_items() {
  awk '/^## /{n++; next} n==1' "$1" | sed 's/^[-*] //' | tr -s ' \n' '  ' | sed 's/^ //; s/ $//'
}
debian_items() {
  awk 'NR>1 && /^ -- /{exit} NR>1' "$1" | sed 's/^  \* //' | tr -s ' \n' '  ' | sed 's/^ //; s/ $//'
}

# Fails unless the Debian changelog `$1` is made from CHANGELOG.md `$2`:
# the same latest version and items, dated SOURCE_DATE_EPOCH `$3` when
# unreleased, on its day when released.
check_changelog() {
  local debian=$1 markdown=$2 heading released want
  heading=$(grep -m1 '^## ' "$markdown")
  released=$(sed -n 's/^## [^ ]* (\([0-9-]*\))$/\1/p' <<<"$heading")
  if [ -n "$released" ]; then
    want="zelvik ($version) unstable; urgency=medium"
    date=$(TZ=UTC date -R -d "$released 00:00")
  else
    want="zelvik ($version) UNRELEASED; urgency=medium"
    date=$(TZ=UTC date -R -d "@$3")
  fi
  [ "$heading" = "## $version (${released:-unreleased})" ] || {
    echo "CHANGELOG.md's latest version is \"$heading\", not $version"
    failed=1
  }
  [ "$(head -n 1 "$debian")" = "$want" ] || {
    echo "the Debian changelog begins \"$(head -n 1 "$debian")\", not \"$want\""
    failed=1
  }
  grep -qx " -- .*  $date" "$debian" || { echo "the Debian changelog is not dated $date"; failed=1; }
  [ "$(debian_items "$debian")" = "$(markdown_items "$markdown")" ] || {
    echo "the Debian changelog's items are not CHANGELOG.md's:"
    diff <(debian_items "$debian" | fold -s -w 76) <(markdown_items "$markdown" | fold -s -w 76) || true
    failed=1
  }
}

# Runs zelvik-editor `$1` as the menu does, with a stand-in xdg-open on
# PATH that writes down what it is given; fails unless that is the one
# absolute path of the page `$2`.
check_editor_launcher() {
  local launcher=$1 page=$2 fake=$scratch/fake-bin given
  mkdir -p "$fake"
  printf '#!/bin/sh\nprintf "%%s\\n" "$#" "$@" > "%s/xdg-open-args"\n' "$scratch" > "$fake/xdg-open"
  chmod +x "$fake/xdg-open"
  rm -f "$scratch/xdg-open-args"
  if ! PATH="$fake:$PATH" "$launcher"; then
    echo "$launcher fails"
    failed=1
  fi
  given=$(cat "$scratch/xdg-open-args" 2>/dev/null || true)
  if [ "$given" != "$(printf '1\n%s' "$page")" ]; then
    echo "$launcher gives xdg-open \"$given\", not the page $page"
    failed=1
  fi
}

(cd "$linux" && rm -f zelvik-*.tar.gz zelvik_*.deb && cpack -G TGZ >/dev/null && cpack -G DEB >/dev/null)
tgz_file=$linux/zelvik-$version-Linux.tar.gz
tgz=$(tar tzf "$tgz_file")
echo "== zelvik-$version-Linux.tar.gz"
echo "$tgz"
expect "$tgz" bin/zelvik bin/zelvik-dump bin/zelvik-editor share/man/man1/zelvik.1.gz \
  share/man/man1/zelvik-dump.1.gz share/man/man1/zelvik-editor.1.gz \
  share/doc/zelvik/README.md share/doc/zelvik/LICENSE share/doc/zelvik/CHANGELOG.md \
  share/doc/zelvik/docs/formats.md share/doc/zelvik/docs/reliability.md share/doc/zelvik/docs/development.md \
  share/doc/zelvik/examples/sets.txt share/doc/zelvik/examples/quest.txt share/zelvik/zelvik-editor.html \
  share/bash-completion/completions/zelvik share/bash-completion/completions/zelvik-dump \
  share/bash-completion/completions/zelvik-editor share/applications/zelvik-editor.desktop \
  share/icons/hicolor/scalable/apps/zelvik.svg
# The Debian files are the .deb's alone.
expect_none "$tgz" share/doc/zelvik/changelog.gz share/doc/zelvik/copyright share/lintian/overrides/zelvik \
  "zelvik-$version-Linux.tar.gz"
[ "$(grep -v "^zelvik-$version-Linux/" <<<"$tgz")" = "" ] || { echo "the .tar.gz holds more than its folder"; failed=1; }
expect_times "$(TZ=UTC tar tvzf "$tgz_file" --full-time)" "$sde"
expect_sorted "$tgz" "the .tar.gz"
owners=$(tar tvzf "$tgz_file" --numeric-owner | awk '$2 != "0/0"')
[ -z "$owners" ] || { echo "entries of the .tar.gz not owned by root:"; echo "$owners"; failed=1; }

deb=$(ls "$linux"/zelvik_"$version"_*.deb)
echo "== $(basename "$deb")"
dpkg-deb -f "$deb"
for field in "Package: zelvik" "Version: $version" "Section: utils" "Maintainer: " "Depends: libc6" \
  "Recommends: xdg-utils"; do
  dpkg-deb -f "$deb" | grep -q "^$field" || { echo "control field missing: $field"; failed=1; }
done
contents=$(dpkg-deb -c "$deb" | awk '{print $NF}')
expect "$contents" usr/bin/zelvik usr/bin/zelvik-dump usr/bin/zelvik-editor usr/share/man/man1/zelvik.1.gz \
  usr/share/man/man1/zelvik-dump.1.gz usr/share/man/man1/zelvik-editor.1.gz usr/share/doc/zelvik/README.md \
  usr/share/doc/zelvik/CHANGELOG.md usr/share/doc/zelvik/docs/formats.md usr/share/doc/zelvik/docs/reliability.md \
  usr/share/doc/zelvik/docs/development.md usr/share/doc/zelvik/changelog.gz usr/share/doc/zelvik/copyright \
  usr/share/zelvik/zelvik-editor.html usr/share/bash-completion/completions/zelvik \
  usr/share/bash-completion/completions/zelvik-dump usr/share/bash-completion/completions/zelvik-editor \
  usr/share/applications/zelvik-editor.desktop usr/share/icons/hicolor/scalable/apps/zelvik.svg \
  usr/share/lintian/overrides/zelvik
# The license is in copyright.
expect_none "$contents" usr/share/doc/zelvik/LICENSE
expect_times "$(dpkg-deb --fsys-tarfile "$deb" | TZ=UTC tar tv --full-time)" "$sde"
expect_times "$(dpkg-deb --ctrl-tarfile "$deb" | TZ=UTC tar tv --full-time)" "$sde"

# Debian's own checks of a package, all of them (--pedantic): none but
# those the package overrides, each with its reason just above it.
if command -v lintian >/dev/null; then
  echo "== lintian --pedantic"
  report=$(lintian --pedantic --display-info --display-experimental --show-overrides "$deb" 2>&1 |
    grep -v 'running with root privileges' || true)
  echo "$report"
  if grep -q '^[EWIPX]:' <<<"$report"; then
    echo "lintian finds what the package does not override"
    failed=1
  fi
  if grep -q 'hardening-' <<<"$report"; then
    echo "lintian finds programs built without hardening"
    failed=1
  fi
  if ! awk '/^zelvik: / && previous !~ /^#/ {print; bad=1} {previous=$0} END{exit bad}' \
    "$source/packaging/lintian-overrides"; then
    echo "lintian overrides above without a comment that gives the reason"
    failed=1
  fi
else
  echo "lintian is not installed"
  failed=1
fi

# The unpacked package works as installed.
dpkg-deb -x "$deb" "$scratch/root"
root=$scratch/root
for program in zelvik zelvik-dump zelvik-editor; do
  [ "$("$root/usr/bin/$program" --version)" = "$program $version" ] || {
    echo "$program --version does not print $program $version"
    failed=1
  }
done
man_date=$(TZ=UTC date -d "@$sde" '+%B %Y')
for page in zelvik zelvik-dump zelvik-editor; do
  zcat "$root/usr/share/man/man1/$page.1.gz" | head -n 1 | grep -qF "\"$man_date\" \"zelvik $version\"" || {
    echo "$page(1) is not dated $man_date, the month of SOURCE_DATE_EPOCH $sde"
    failed=1
  }
  text=$(MANWIDTH=80 man -l "$root/usr/share/man/man1/$page.1.gz" 2>&1)
  for heading in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" "SEE ALSO"; do
    grep -q "^$heading" <<<"$text" || { echo "$page(1) has no $heading"; failed=1; }
  done
done
for page in zelvik zelvik-dump; do
  text=$(MANWIDTH=80 man -l "$root/usr/share/man/man1/$page.1.gz" 2>&1)
  grep -q '^EXAMPLES' <<<"$text" || { echo "$page(1) has no EXAMPLES"; failed=1; }
  # The reference the page sends the reader to is where it says.
  grep -q '/usr/share/doc/zelvik/docs/' <<<"$text" || {
    echo "$page(1) does not name /usr/share/doc/zelvik/docs/"
    failed=1
  }
done
# The size the README gives.
[ "$(stat -c %s "$root/usr/share/zelvik/zelvik-editor.html")" -lt $((400 * 1024)) ] || {
  echo "the editor page is not under 400 KiB"
  failed=1
}
[ -f "$root/usr/share/doc/zelvik/docs/formats.md" ] || { echo "no formats.md where the man pages say"; failed=1; }
check_links "$root/usr/share/doc/zelvik"
zcat "$root/usr/share/doc/zelvik/changelog.gz" > "$scratch/changelog"
check_changelog "$scratch/changelog" "$root/usr/share/doc/zelvik/CHANGELOG.md" "$sde"
for program in zelvik zelvik-dump; do
  if readelf -S "$root/usr/bin/$program" | grep -q '\.comment'; then
    echo "$program has a .comment section"
    failed=1
  fi
done

# The menu's entry runs zelvik-editor, with the package's icon; it opens
# the installed page, from the .deb, from the .tar.gz unpacked in a folder
# with a blank in its name, and through a link to it.
desktop=$root/usr/share/applications/zelvik-editor.desktop
for line in "Type=Application" "Name=zelvik quest editor" "Exec=zelvik-editor" "Icon=zelvik" "Terminal=false"; do
  grep -qx "$line" "$desktop" || { echo "the desktop entry has no line $line"; failed=1; }
done
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$desktop" || failed=1
fi
grep -q '<svg' "$root/usr/share/icons/hicolor/scalable/apps/zelvik.svg" || { echo "the icon is no SVG"; failed=1; }
check_editor_launcher "$root/usr/bin/zelvik-editor" "$root/usr/share/zelvik/zelvik-editor.html"
mkdir "$scratch/a folder"
tar xzf "$tgz_file" -C "$scratch/a folder"
unpacked="$scratch/a folder/zelvik-$version-Linux"
check_editor_launcher "$unpacked/bin/zelvik-editor" "$unpacked/share/zelvik/zelvik-editor.html"
mkdir "$scratch/links"
ln -s "$unpacked/bin/zelvik-editor" "$scratch/links/zelvik-editor"
check_editor_launcher "$scratch/links/zelvik-editor" "$unpacked/share/zelvik/zelvik-editor.html"
# Without the page, or without xdg-open, it says so and fails.
rm "$unpacked/share/zelvik/zelvik-editor.html"
if message=$("$unpacked/bin/zelvik-editor" 2>&1) || ! grep -q 'the editor is not installed' <<<"$message"; then
  echo "zelvik-editor without its page says \"$message\""
  failed=1
fi
mkdir "$scratch/no-xdg-open"
ln -s "$(command -v readlink)" "$scratch/no-xdg-open/readlink"
if message=$(PATH=$scratch/no-xdg-open "$root/usr/bin/zelvik-editor" 2>&1) || ! grep -q 'xdg-open is not installed' <<<"$message"; then
  echo "zelvik-editor without xdg-open says \"$message\""
  failed=1
fi

# The completion, as installed, driven in a terminal; one file for the
# three programs.
completions=$root/usr/share/bash-completion/completions
for program in zelvik-dump zelvik-editor; do
  cmp -s "$completions/zelvik" "$completions/$program" || { echo "the completion of $program is another file"; failed=1; }
done
if command -v python3 >/dev/null; then
  python3 "$here/check_completion.py" "$completions/zelvik" || failed=1
else
  echo "python3 is not installed: the completion is not tried"
  failed=1
fi

if [ -n "$windows" ]; then
  zip_file=$windows/zelvik-$version-windows-x86_64.zip
  (cd "$windows" && rm -f zelvik-*.zip && cpack -G ZIP >/dev/null)
  zip=$(cmake -E tar tf "$zip_file")
  echo "== zelvik-$version-windows-x86_64.zip"
  echo "$zip"
  # No folder around the files: unpacked beside a template folder, the
  # programs find it.
  for path in zelvik.exe zelvik-dump.exe README.md LICENSE CHANGELOG.md docs/formats.md docs/reliability.md \
    docs/development.md examples/sets.txt examples/quest.txt examples/names.csv zelvik-editor.html; do
    grep -qx "$path" <<<"$zip" || { echo "missing at the top of the .zip: $path"; failed=1; }
  done
  expect_sorted "$zip" "the .zip"
  # (The .zip stores minutes; its listing gives the day without a leading
  # zero.)
  zip_time=$(TZ=UTC date -d "@$(date_of "$windows")" '+%-d %b %H:%M')
  others=$(TZ=UTC cmake -E tar tvf "$zip_file" | grep -v -F " $zip_time " || true)
  [ -z "$others" ] || { echo "entries of the .zip not dated $zip_time:"; echo "$others"; failed=1; }
  mkdir "$scratch/zip"
  (cd "$scratch/zip" && cmake -E tar xf "$zip_file")
  check_links "$scratch/zip"
  if command -v x86_64-w64-mingw32-objdump >/dev/null; then
    for program in zelvik.exe zelvik-dump.exe; do
      flags=$(x86_64-w64-mingw32-objdump -p "$scratch/zip/$program")
      for flag in DYNAMIC_BASE NX_COMPAT HIGH_ENTROPY_VA; do
        grep -q "$flag" <<<"$flags" || { echo "$program is built without $flag"; failed=1; }
      done
      # No link time in the program.
      grep -q '^Time/Date[[:space:]]*Thu Jan  1 00:00:00 1970$' <<<"$flags" || {
        echo "$program carries a link time: $(grep '^Time/Date' <<<"$flags")"
        failed=1
      }
    done
  fi
fi

# Two more builds of the last commit, each from a fresh clone at a path of
# its own (the second with a blank in it, under another umask), with the
# editor page built in each where emscripten is installed: every package
# the same, byte for byte. SOURCE_DATE_EPOCH is left unset, so that each
# takes the commit's time, as a packager's build does.
rebuild() {
  local dir=$1 jobs=${ZELVIK_JOBS:-4} page=() log=$1.log
  mkdir -p "$dir" && git -C "$dir" init -q && git -C "$dir" fetch -q "$source" "$commit" &&
    git -C "$dir" checkout -q --detach FETCH_HEAD || return 1
  {
    if command -v emcmake >/dev/null; then
      NODE_PATH=/usr/share/nodejs emcmake cmake -S "$dir" -B "$dir/build-web" -DCMAKE_BUILD_TYPE=MinSizeRel &&
        cmake --build "$dir/build-web" -j "$jobs" || return 1
    else
      page=(-DZELVIK_EDITOR_HTML="$(sed -n 's/^ZELVIK_EDITOR_HTML:FILEPATH=//p' "$linux/CMakeCache.txt")")
    fi
    # Only what the packages hold is built.
    cmake -S "$dir" -B "$dir/build" -DZELVIK_TESTS=OFF "${page[@]}" \
      -DCMAKE_BUILD_TYPE="$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$linux/CMakeCache.txt")" &&
      cmake --build "$dir/build" -j "$jobs" --target zelvik zelvik-dump gzipped_docs &&
      (cd "$dir/build" && cpack -G TGZ && cpack -G DEB) || return 1
    if [ -n "$windows" ]; then
      cmake -S "$dir" -B "$dir/build-windows" --toolchain "$dir/cmake/mingw-w64.cmake" -DZELVIK_TESTS=OFF "${page[@]}" \
        -DCMAKE_BUILD_TYPE="$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$windows/CMakeCache.txt")" &&
        cmake --build "$dir/build-windows" -j "$jobs" --target zelvik zelvik-dump &&
        (cd "$dir/build-windows" && cpack -G ZIP) || return 1
    fi
  } >"$log" 2>&1 || { echo "the build in $dir failed:"; tail -n 30 "$log"; return 1; }
}
echo "== two builds from two paths"
if commit=$(git -C "$source" rev-parse HEAD 2>/dev/null); then
  if [ -n "$(git -C "$source" status --porcelain --untracked-files=no)" ]; then
    echo "(the source has uncommitted changes: the two builds are of the commit $commit)"
  fi
  first=$scratch/one/zelvik
  second="$scratch/two builds/zelvik-source"
  (unset SOURCE_DATE_EPOCH; rebuild "$first" && umask 027 && rebuild "$second") || { echo "a build failed"; failed=1; }
  packages=(build/zelvik-$version-Linux.tar.gz build/zelvik_"$version"_amd64.deb)
  [ -n "$windows" ] && packages+=(build-windows/zelvik-$version-windows-x86_64.zip)
  for package in "${packages[@]}"; do
    if cmp "$first/$package" "$second/$package"; then
      echo "the same: $(basename "$package") ($(sha256sum <"$first/$package" | cut -c1-16))"
    else
      echo "not the same from two builds: $(basename "$package")"
      failed=1
    fi
  done
  commit_time=$(git -C "$source" log -1 --format=%ct)
  [ "$(date_of "$first/build")" = "$commit_time" ] || {
    echo "the builds are not dated by the commit's time, $commit_time"
    failed=1
  }
  expect_times "$(TZ=UTC tar tvzf "$first/build/zelvik-$version-Linux.tar.gz" --full-time)" "$commit_time"
else
  echo "$source is no git checkout: the packages are not built again"
  failed=1
fi

[ "$failed" = 0 ] && echo "packages hold what they should"
exit "$failed"
