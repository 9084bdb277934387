#!/usr/bin/env bash
# Builds the packages and checks what they hold: the .tar.gz and the .deb
# from a Linux build, the .zip from a Windows build, each with the editor
# page of the web build; then unpacks the .deb into a scratch folder, runs
# its programs and reads its man pages.
#   check_packages.sh LINUX_BUILD_DIR [WINDOWS_BUILD_DIR]
set -euo pipefail
linux=$(cd "$1" && pwd)
windows=${2:+$(cd "$2" && pwd)}
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$linux/CMakeCache.txt")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0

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
  share/doc/zelvik/README.md share/doc/zelvik/LICENSE share/doc/zelvik/examples/sets.txt \
  share/doc/zelvik/examples/quest.txt share/zelvik/zelvik-editor.html

deb=$(ls "$linux"/zelvik_"$version"_*.deb)
echo "== $(basename "$deb")"
dpkg-deb -f "$deb"
for field in "Package: zelvik" "Version: $version" "Section: utils" "Maintainer: " "Depends: libc6"; do
  dpkg-deb -f "$deb" | grep -q "^$field" || { echo "control field missing: $field"; failed=1; }
done
contents=$(dpkg-deb -c "$deb" | awk '{print $NF}')
expect "$contents" usr/bin/zelvik usr/bin/zelvik-dump usr/share/man/man1/zelvik.1.gz \
  usr/share/man/man1/zelvik-dump.1.gz usr/share/doc/zelvik/LICENSE usr/share/doc/zelvik/README.md \
  usr/share/doc/zelvik/changelog.gz usr/share/doc/zelvik/copyright usr/share/zelvik/zelvik-editor.html

# Debian's own checks of a package: no error, no warning.
if command -v lintian >/dev/null; then
  echo "== lintian"
  if ! report=$(lintian --fail-on error,warning "$deb" 2>&1); then
    echo "lintian finds errors or warnings:"
    failed=1
  fi
  grep -v 'running with root privileges' <<<"$report" || true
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
done

if [ -n "$windows" ]; then
  (cd "$windows" && rm -f zelvik-*.zip && cpack -G ZIP >/dev/null)
  zip=$(cmake -E tar tf "$windows/zelvik-$version-windows-x86_64.zip")
  echo "== zelvik-$version-windows-x86_64.zip"
  echo "$zip"
  # No folder around the files: unpacked beside a template folder, the
  # programs find it.
  for path in zelvik.exe zelvik-dump.exe README.md LICENSE examples/sets.txt examples/quest.txt zelvik-editor.html; do
    grep -qx "$path" <<<"$zip" || { echo "missing at the top of the .zip: $path"; failed=1; }
  done
fi

[ "$failed" = 0 ] && echo "packages hold what they should"
exit "$failed"
