#!/usr/bin/env bash
# A PostgreSQL server of one test's own, reachable only on a Unix socket in its folder, for
# tests that stop and start the server under an open window.
#   pg_throwaway.sh start DIR    the first time makes DIR/data and the database "kivo";
#                                starts the server; prints the connection URI
#   pg_throwaway.sh stop DIR     stops it at once, as a crash or a kill would
#   pg_throwaway.sh destroy DIR  stops it and removes its files
# Run as root, the server runs as "nobody" (PostgreSQL refuses root). Exit 77 when the
# server's programs are not installed.
set -euo pipefail
cmd="$1"
dir="$(cd "$2" && pwd)"
port=56321 # names the socket file only: nothing listens on a network port
bin="${KIVO_PG_BIN:-$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)}"
if [ -z "$bin" ] || [ ! -x "$bin/initdb" ]; then
    echo "PostgreSQL's server programs are not installed"
    exit 77
fi
# Run from the server's own folder: the caller's working folder may be closed to nobody.
as_owner() {
    if [ "$(id -u)" -eq 0 ]; then
        (cd "$dir" && setpriv --reuid=nobody --regid="$(id -gn nobody)" --clear-groups "$@")
    else
        (cd "$dir" && "$@")
    fi
}
ctl() { as_owner "$bin/pg_ctl" -D "$dir/data" "$@"; }

case "$cmd" in
start)
    if [ ! -d "$dir/data" ]; then
        if [ "$(id -u)" -eq 0 ]; then
            chown nobody "$dir"
        fi
        chmod 755 "$dir"
        as_owner "$bin/initdb" -D "$dir/data" -U kivo_test --auth=trust >"$dir/initdb.log"
        fresh=1
    fi
    # pg_ctl gives up after 60 s by default, which a recovery on a loaded machine may need.
    ctl -o "-k $dir -c listen_addresses='' -p $port -c fsync=off" -l "$dir/log" -w -t 300 start \
        >/dev/null
    if [ -n "${fresh:-}" ]; then
        as_owner "$bin/createdb" -h "$dir" -p "$port" -U kivo_test kivo
    fi
    echo "postgresql:///kivo?host=$dir&port=$port&user=kivo_test"
    ;;
stop)
    ctl -m immediate -w -t 300 stop >/dev/null
    ;;
destroy)
    ctl -m immediate -w stop >/dev/null 2>&1 || true
    rm -rf "$dir/data" "$dir/log" "$dir/initdb.log"
    ;;
*)
    echo "usage: pg_throwaway.sh start|stop|destroy DIR" >&2
    exit 2
    ;;
esac
