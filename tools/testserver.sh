#!/usr/bin/env bash
# A throwaway PostgreSQL server for the tests: a fresh cluster in a temporary
# folder, reached through a Unix socket in that folder and a free port on
# 127.0.0.1, run as an unprivileged user (the server refuses to run as root).
#
#   source tools/testserver.sh; kalmero_testserver_start; ...; kalmero_testserver_stop
#   bash tools/testserver.sh COMMAND...   runs COMMAND with the server, then stops it
#
# Exported while it runs: KALMERO_TEST_SERVER (the connection in libpq's
# key/value form) and KALMERO_TEST_SERVER_CTL (the command that stops or
# starts it again: "$KALMERO_TEST_SERVER_CTL stop|start").

kalmero_testserver_bin() {
    local bin
    bin="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)"
    [ -x "$bin/initdb" ] || { echo "testserver: PostgreSQL (initdb) is not installed" >&2; return 1; }
    echo "$bin"
}

kalmero_testserver_port() {
    python3 - <<'PY' 2>/dev/null || echo $((20000 + RANDOM % 20000))
import socket
s = socket.socket()
s.bind(("127.0.0.1", 0))
print(s.getsockname()[1])
PY
}

kalmero_testserver_start() {
    local bin user run
    bin="$(kalmero_testserver_bin)" || return 1
    KALMERO_TESTSERVER_DIR="$(mktemp -d /tmp/kalmero-pg.XXXXXX)"
    chmod 755 "$KALMERO_TESTSERVER_DIR"
    run=()
    if [ "$(id -u)" -eq 0 ]; then
        user=nobody
        chown "$user" "$KALMERO_TESTSERVER_DIR"
        run=(runuser -u "$user" --)
    else
        user="$(id -un)"
    fi
    local port
    port="$(kalmero_testserver_port)"
    (cd / && "${run[@]}" "$bin/initdb" -D "$KALMERO_TESTSERVER_DIR/data" -U kalmero -A trust -E UTF8 --locale=C.UTF-8 \
        >"$KALMERO_TESTSERVER_DIR/initdb.log" 2>&1) || {
        cat "$KALMERO_TESTSERVER_DIR/initdb.log" >&2
        return 1
    }
    # The control command, for the tests that stop the server and start it again.
    cat >"$KALMERO_TESTSERVER_DIR/ctl" <<CTL
#!/bin/sh
# stop | start: the test server
cd /
case "\$1" in
stop) exec ${run[*]} "$bin/pg_ctl" -D "$KALMERO_TESTSERVER_DIR/data" -m fast -w -t 30 stop ;;
start) exec ${run[*]} "$bin/pg_ctl" -D "$KALMERO_TESTSERVER_DIR/data" -w -t 30 \
    -l "$KALMERO_TESTSERVER_DIR/server.log" \
    -o "-c listen_addresses=127.0.0.1 -p $port -k $KALMERO_TESTSERVER_DIR -c max_connections=60 -c fsync=off" start ;;
*) echo "usage: \$0 stop|start" >&2; exit 2 ;;
esac
CTL
    chmod 755 "$KALMERO_TESTSERVER_DIR/ctl"
    "$KALMERO_TESTSERVER_DIR/ctl" start >/dev/null || {
        cat "$KALMERO_TESTSERVER_DIR/server.log" >&2
        return 1
    }
    (cd / && "${run[@]}" "$bin/createdb" -h "$KALMERO_TESTSERVER_DIR" -p "$port" -U kalmero kalmero_test) || return 1
    export KALMERO_TEST_SERVER="host=$KALMERO_TESTSERVER_DIR port=$port dbname=kalmero_test user=kalmero"
    export KALMERO_TEST_SERVER_CTL="$KALMERO_TESTSERVER_DIR/ctl"
    echo "Test server: $KALMERO_TEST_SERVER"
}

kalmero_testserver_stop() {
    [ -n "${KALMERO_TESTSERVER_DIR:-}" ] && [ -d "$KALMERO_TESTSERVER_DIR" ] || return 0
    "$KALMERO_TESTSERVER_DIR/ctl" stop >/dev/null 2>&1 || true
    rm -rf "$KALMERO_TESTSERVER_DIR"
    unset KALMERO_TESTSERVER_DIR KALMERO_TEST_SERVER KALMERO_TEST_SERVER_CTL
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    set -euo pipefail
    [ $# -gt 0 ] || { echo "usage: $0 COMMAND..." >&2; exit 2; }
    trap kalmero_testserver_stop EXIT
    kalmero_testserver_start
    "$@"
fi
