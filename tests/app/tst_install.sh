#!/usr/bin/env bash
# The installed layout, and where an installed program keeps its stores: beside itself in
# a writable folder, in the per-user data directory when its folder cannot be written.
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

for f in bin/kivo bin/kivo-cli; do
  check "$f is an installed program" test -x "$prefix/$f"
done
for f in share/applications/kivo.desktop share/icons/hicolor/scalable/apps/kivo.svg \
  share/man/man1/kivo-cli.1; do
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
if command -v groff >/dev/null; then
  check "the manual page formats without warnings" \
    test -z "$(groff -man -Tutf8 -ww -z "$prefix/share/man/man1/kivo-cli.1" 2>&1)"
fi

# Run the installed kivo-cli as a user who cannot write its folder: as root, that takes
# another user (root writes anywhere); otherwise the folder is made read-only.
home=$tmp/home
mkdir -p "$home"
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  if command -v setpriv >/dev/null && id nobody >/dev/null 2>&1; then
    chown nobody "$home"
    as_user=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups)
  fi
else
  chmod a-w "$prefix/bin"
  as_user=(env)
fi
if [ ${#as_user[@]} -eq 0 ]; then
  echo "SKIP: no other user to run as, so the per-user fallback was not tried"
else
  cli() { "${as_user[@]}" env -i HOME="$home" PATH=/usr/bin:/bin "$prefix/bin/kivo-cli" "$@"; }
  userdir=$home/.local/share/KIVO/kivo
  check "where names the per-user directory" \
    test "$(cli where)" = "$userdir (from per-user directory)"
  check "list runs on the per-user directory" quiet cli list
  check "the stores are created in the per-user directory" \
    test -f "$userdir/kivo_dat.mdb" -a -f "$userdir/kivo_ref.mdb"
  check "the Mod ID lands there too" quiet cli modid INSTALLED
  check "kivo.ini is in the per-user directory" grep -q INSTALLED "$userdir/kivo.ini"
  check "nothing is written beside the programs" \
    test -z "$(find "$prefix/bin" -mindepth 1 ! -name kivo ! -name kivo-cli)"
  check "--data-dir still wins" test "$(cli --data-dir "$home/d" where)" = "$home/d (from --data-dir)"
fi

# A portable copy in a writable folder keeps its stores beside itself.
mkdir -p "$tmp/portable"
cp "$prefix/bin/kivo-cli" "$tmp/portable/"
check "a writable program folder is used" \
  test "$(env -i HOME="$home" "$tmp/portable/kivo-cli" where)" = "$tmp/portable (from program directory)"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
