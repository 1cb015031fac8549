#!/usr/bin/env bash
# The Debian package: built with CPack from the build tree, then read back with dpkg-deb:
# its name, its control fields (the libraries dpkg-shlibdeps found), every installed file,
# and, where the tools are present, lintian, the desktop entry, the AppStream metadata and
# the manual pages. Exit 77 (skipped) without dpkg-deb.
#   tst_package.sh BUILD_DIR VERSION
set -uo pipefail

build=${1:?usage: tst_package.sh BUILD_DIR VERSION}
version=${2:?usage: tst_package.sh BUILD_DIR VERSION}
for tool in dpkg-deb dpkg-shlibdeps cpack; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed"
    exit 77
  fi
done
arch=$(dpkg --print-architecture)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
passed=0
failed=0

check() {
  local what=$1
  shift
  if "$@"; then
    passed=$((passed + 1))
  else
    echo "FAIL: $what"
    failed=$((failed + 1))
  fi
}

# The package goes to a folder of its own, so a package made by hand is left alone.
if ! (cd "$build" && cpack -G DEB -B "$tmp/out") >"$tmp/cpack.log" 2>&1; then
  cat "$tmp/cpack.log"
  echo "0 passed, 1 failed"
  exit 1
fi
deb=$tmp/out/kivo_${version}_${arch}.deb
check "the package is named kivo_${version}_${arch}.deb" test -f "$deb"
if [ ! -f "$deb" ]; then
  ls "$tmp/out"
  echo "$passed passed, $((failed)) failed"
  exit 1
fi

quiet() { "$@" >/dev/null; }

field() { dpkg-deb -f "$deb" "$1"; }
check "Package is kivo" test "$(field Package)" = kivo
check "Version is $version" test "$(field Version)" = "$version"
check "Architecture is $arch" test "$(field Architecture)" = "$arch"
check "Maintainer is a name and an address" grep -qE '^[^<]+ <[^>]+@[^>]+>$' <<<"$(field Maintainer)"
depends=$(field Depends)
for lib in libc6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6sql6 libsqlite3-0 libqt6charts6; do
  check "Depends names $lib (from dpkg-shlibdeps)" grep -qE "(^|, )$lib( |,|$)" <<<"$depends"
done
check "Depends names the SQLite driver Qt loads at run time" \
  grep -qE '(^|, )libqt6sql6-sqlite( |,|$)' <<<"$depends"
check "Recommends names Qt's own translations" \
  grep -qE '(^|, )qt6-translations-l10n( |,|$)' <<<"$(field Recommends)"
check "the description has a summary and more lines" test "$(field Description | wc -l)" -gt 2

listing=$tmp/listing
dpkg-deb -c "$deb" >"$listing"
wanted=(
  ./usr/bin/kivo ./usr/bin/kivo-cli ./usr/libexec/kivo/kivo-chart ./usr/libexec/kivo/kivo-charts.so
  ./usr/share/applications/kivo.desktop
  ./usr/share/metainfo/org.kivorra.kivo.metainfo.xml
  ./usr/share/man/man1/kivo.1.gz ./usr/share/man/man1/kivo-cli.1.gz
  ./usr/share/doc/kivo/copyright ./usr/share/doc/kivo/changelog.gz
  ./usr/share/icons/hicolor/scalable/apps/kivo.svg
  ./usr/share/kivo/guide/guide.md ./usr/share/kivo/guide/main-window.png
  ./usr/share/kivo/translations/kivo_de.qm ./usr/share/kivo/translations/kivo_en.qm
)
for s in 16 32 48 64 128 256; do
  wanted+=("./usr/share/icons/hicolor/${s}x${s}/apps/kivo.png")
done
for f in "${wanted[@]}"; do
  check "$f is in the package" grep -qE " $f\$" "$listing"
done
check "every file is owned by root" test -z "$(awk '$2 != "root/root"' "$listing")"
check "nothing lies outside /usr" test -z "$(awk '$6 !~ /^\.\/(usr\/.*)?$/' "$listing")"
check "no store and no portable mark is shipped" \
  test -z "$(grep -E 'kivo\.portable|\.mdb$|kivo\.ini$' "$listing")"
check "the programs are executable" \
  test "$(grep -cE '^-rwxr-xr-x .* \./usr/bin/kivo(-cli)?$' "$listing")" -eq 2

root=$tmp/root
dpkg-deb -x "$deb" "$root"
if command -v file >/dev/null; then
  for p in kivo kivo-cli; do
    check "$p is stripped" grep -q ', stripped' <<<"$(file "$root/usr/bin/$p")"
  done
fi
if command -v desktop-file-validate >/dev/null; then
  check "the desktop entry is valid" desktop-file-validate "$root/usr/share/applications/kivo.desktop"
fi
if command -v appstreamcli >/dev/null; then
  check "the AppStream metadata is valid" \
    quiet appstreamcli validate --no-net "$root/usr/share/metainfo/org.kivorra.kivo.metainfo.xml"
fi
if command -v groff >/dev/null; then
  for page in kivo kivo-cli; do
    check "$page(1) formats without warnings" \
      test -z "$(zcat "$root/usr/share/man/man1/$page.1.gz" | groff -man -Tutf8 -ww -z 2>&1)"
  done
fi
# The packaged kivo-cli runs, and keeps its data per user.
home=$tmp/home
mkdir -p "$home"
check "the packaged kivo-cli uses the per-user directory" \
  grep -q "^$home/.local/share/KIVO/kivo (from per-user directory" \
  <<<"$(env -i HOME="$home" PATH=/usr/bin:/bin "$root/usr/bin/kivo-cli" where)"
if command -v lintian >/dev/null; then
  lintian --no-tag-display-limit "$deb" >"$tmp/lintian.log" 2>&1
  check "lintian reports no error" test -z "$(grep '^E:' "$tmp/lintian.log")"
  grep -E '^[EW]:' "$tmp/lintian.log"
else
  echo "lintian is not installed: its check was not run"
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
