#!/usr/bin/env bash
# Runs a test program as the unprivileged user "nobody", so that the paths where permission
# bits refuse a write are exercised even when the suite runs as root.
#   unprivileged.sh PROGRAM [ARGS...]
# Exit 77 (skipped) when not root (the normal run is already unprivileged) or when no way
# to change the user exists.
set -euo pipefail
if [ "$(id -u)" -ne 0 ]; then
    echo "not root: the normal run of this test already uses permission bits"
    exit 77
fi
if ! command -v setpriv >/dev/null || ! id nobody >/dev/null 2>&1; then
    echo "setpriv or the user nobody is missing: cannot run unprivileged"
    exit 77
fi
group="$(id -gn nobody)"
home="$(mktemp -d)"
chown nobody "$home"
trap 'rm -rf "$home"' EXIT
if ! setpriv --reuid=nobody --regid="$group" --clear-groups test -x "$1"; then
    echo "nobody cannot run $1 (a folder above it is closed to other users)"
    exit 77
fi
# A private HOME and runtime directory, since root's are closed to nobody.
setpriv --reuid=nobody --regid="$group" --clear-groups \
    env -u XDG_RUNTIME_DIR HOME="$home" TMPDIR="$home" "$@"
