#!/usr/bin/env bash
# The installed layout, and where an installed program keeps its stores: in the per-user
# data directory, unless its folder holds stores already or is marked as a portable folder.
#   tst_install.sh BUILD_DIR
set -uo pipefail

build=${1:?usage: tst_install.sh BUILD_DIR}
tmp=$(mktemp -d)
trap 'chmod -R u+w "$tmp" 2>/dev/null; rm -rf "$tmp"' EXIT
chmod 755 "$tmp"
prefix=$tmp/prefix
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

quiet() { "$@" >/dev/null; }

# Width and height from a PNG's header, as "WxH".
png_size() {
  local hex
  hex=$(od -An -tx1 -j16 -N8 "$1" | tr -d ' \n')
  echo "$((16#${hex:0:8}))x$((16#${hex:8:8}))"
}

if ! cmake --install "$build" --prefix "$prefix" >"$tmp/install.log" 2>&1; then
  cat "$tmp/install.log"
  echo "0 passed, 1 failed"
  exit 1
fi

for f in bin/kivo bin/kivo-cli libexec/kivo/kivo-chart; do
  check "$f is an installed program" test -x "$prefix/$f"
done
check "the charts module is installed beside kivo-chart" test -s "$prefix/libexec/kivo/kivo-charts.so"
for f in share/applications/kivo.desktop share/icons/hicolor/scalable/apps/kivo.svg \
  share/metainfo/org.kivorra.kivo.metainfo.xml share/man/man1/kivo.1.gz \
  share/man/man1/kivo-cli.1.gz share/doc/kivo/copyright share/doc/kivo/changelog.gz \
  share/kivo/guide/guide.md share/kivo/guide/class-editor.png \
  share/kivo/translations/kivo_de.qm share/kivo/translations/kivo_en.qm; do
  check "$f is installed" test -s "$prefix/$f"
done
for s in 16 32 48 64 128 256; do
  icon=$prefix/share/icons/hicolor/${s}x${s}/apps/kivo.png
  check "the ${s}x${s} icon is installed at its size" test "$(png_size "$icon" 2>/dev/null)" = "${s}x${s}"
done

desktop=$prefix/share/applications/kivo.desktop
check "the desktop entry starts the installed kivo" grep -qx 'Exec=kivo' "$desktop"
check "the desktop entry names the installed icon" grep -qx 'Icon=kivo' "$desktop"
if command -v desktop-file-validate >/dev/null; then
  check "the desktop entry is valid" desktop-file-validate "$desktop"
fi
if command -v appstreamcli >/dev/null; then
  check "the AppStream metadata is valid" \
    quiet appstreamcli validate --no-net "$prefix/share/metainfo/org.kivorra.kivo.metainfo.xml"
fi
if command -v groff >/dev/null; then
  for page in kivo kivo-cli; do
    check "the manual page $page(1) formats without warnings" \
      test -z "$(zcat "$prefix/share/man/man1/$page.1.gz" | groff -man -Tutf8 -ww -z 2>&1)"
  done
fi

# The installed kivo-cli keeps its data in the per-user directory even though its folder
# can be written (PREFIX=$HOME/.local is the guide's own example).
home=$tmp/home
mkdir -p "$home"
userdir=$home/.local/share/KIVO/kivo
run() { env -i HOME="$home" PATH=/usr/bin:/bin "$@"; }
cli() { run "$prefix/bin/kivo-cli" "$@"; }
# The installed kivo finds its translations in share/kivo/translations: its help, the first
# text it shows, is German under a German LANG and English under LC_ALL=C.
check "the installed kivo speaks German under LANG=de_DE.UTF-8" \
  grep -q "der Klasseneditor einer Quake2-Modifikation" <<<"$(run LANG=de_DE.UTF-8 "$prefix/bin/kivo" --help)"
check "the installed kivo speaks English under LC_ALL=C" \
  grep -q "the class editor of a Quake2 modification" <<<"$(run LANG=de_DE.UTF-8 LC_ALL=C "$prefix/bin/kivo" --help)"
check "where names the per-user directory and why" \
  test "$(cli where)" = "$userdir (from per-user directory, since the program's directory $prefix/bin holds no stores and no kivo.portable)"
check "reading the Mod ID prints 0" test "$(cli modid)" = 0
check "where and reading the Mod ID create no folder" test ! -e "$home/.local"
check "list runs on the per-user directory" quiet cli list
check "the stores are created in the per-user directory" \
  test -f "$userdir/kivo_dat.mdb" -a -f "$userdir/kivo_ref.mdb"
check "the Mod ID lands there too" quiet cli modid INSTALLED
check "kivo.ini is in the per-user directory" grep -q INSTALLED "$userdir/kivo.ini"
printf '%s\r\n' "V3 0" "Charted" "" "[Scout]" "male grunt grunt 0" "1 2 3 4 5 6 7 8 9 10" \
  "1 2 3" "100 300 100  0  0" "200 100 50 50 200 50" >"$tmp/charted.class"
check "a class file imports" quiet cli import "$tmp/charted.class" Charted
check "the installed kivo-cli draws a chart through its chart program" \
  quiet cli chart Charted "$tmp/chart.svg" --kind weapons
check "the chart is an SVG picture" grep -q '<svg' "$tmp/chart.svg"
check "nothing is written beside the programs" \
  test -z "$(find "$prefix/bin" -mindepth 1 ! -name kivo ! -name kivo-cli)"
check "--data-dir still wins" test "$(cli --data-dir "$home/d" where)" = "$home/d (from --data-dir)"
check "--data-dir where creates nothing" test ! -e "$home/d"

# A folder marked portable, or one that already holds stores, keeps them beside the program.
mkdir -p "$tmp/portable" "$tmp/old"
cp "$prefix/bin/kivo-cli" "$tmp/portable/"
touch "$tmp/portable/kivo.portable"
check "a folder marked portable is used" \
  test "$(run "$tmp/portable/kivo-cli" where)" = "$tmp/portable (from program directory, marked as a portable folder by kivo.portable)"
check "a portable folder takes the stores" quiet run "$tmp/portable/kivo-cli" list
check "the stores are beside the portable program" test -f "$tmp/portable/kivo_dat.mdb"
cp "$prefix/bin/kivo-cli" "$tmp/portable/kivo_ref.mdb" "$tmp/old/"
check "a folder that holds stores keeps them" \
  test "$(run "$tmp/old/kivo-cli" where)" = "$tmp/old (from program directory, which holds the stores)"

# The build tree is marked portable, so `make run` keeps its stores in the build's bin.
check "the build tree is a portable folder" test -f "$build/bin/kivo.portable"
check "the mark is not installed" test ! -e "$prefix/bin/kivo.portable"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
