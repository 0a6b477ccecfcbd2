#!/usr/bin/env bash
# Runs a command beside a throw-away Firebird server, as pg_virtualenv does for PostgreSQL:
#   bash scripts/fb_virtualenv.sh COMMAND [ARG...]
# The server runs as the calling user from a temporary folder (its own configuration, user
# database and lock files), listens on 127.0.0.1 on a free port, may only keep databases in that
# folder's data/, and is gone with the folder when the command ends, however it ends. The command
# finds it through SALDO_TEST_FB, a URL prefix to which a test adds "/NAME.fdb":
#   firebird://SYSDBA:PASSWORD@127.0.0.1:PORT//TMP/saldo-fb.XXXXXX/data
# and SALDO_TEST_FB_PID holds the server's process, for a test that stops its own server.
set -euo pipefail

[ $# -gt 0 ] || { echo "uso: $0 COMANDO [ARG...]" >&2; exit 2; }

engine=$(ls -d /usr/lib/*/firebird/3.0 2>/dev/null | head -n 1 || true)
if [ -z "$engine" ] || [ ! -x /usr/sbin/firebird ] || ! command -v isql-fb >/dev/null; then
  echo "fb_virtualenv: Firebird 3.0 não está instalado (bash scripts/setup.sh)" >&2
  exit 1
fi

root=$(mktemp -d "${TMPDIR:-/tmp}/saldo-fb.XXXXXX")
server=""

stop_server() {
  [ -n "$server" ] || return 0
  # Started this way the server does not end on SIGTERM: give it a moment, then kill it
  # (its databases are thrown away anyway).
  kill -TERM "$server" 2>/dev/null || true
  for _ in $(seq 20); do
    kill -0 "$server" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL "$server" 2>/dev/null || true
  wait "$server" 2>/dev/null || true
  server=""
}
cleanup() {
  stop_server
  rm -rf "$root"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

mkdir -p "$root/conf" "$root/lock" "$root/data"
for item in plugins intl UDF lib firebird.msg plugins.conf; do
  [ -e "$engine/$item" ] && ln -s "$engine/$item" "$root/conf/$item"
done
: >"$root/conf/databases.conf"
password=$(od -An -N12 -tx1 /dev/urandom | tr -d ' \n')

# The user database: created and filled by the embedded engine under the private configuration.
write_conf() {
  cat >"$root/conf/firebird.conf" <<EOF
RemoteServicePort = $1
RemoteBindAddress = 127.0.0.1
SecurityDatabase = $root/conf/security3.fdb
DatabaseAccess = Restrict $root/data
ServerMode = Super
EOF
}
write_conf 0
export FIREBIRD="$root/conf" FIREBIRD_LOCK="$root/lock"
isql-fb -q -user SYSDBA >/dev/null <<SQL
CREATE DATABASE '$root/conf/security3.fdb';
INPUT '/usr/share/firebird/3.0/security.sql';
COMMIT;
CREATE USER SYSDBA PASSWORD '$password';
COMMIT;
SQL

free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# A port found free may be taken before the server binds it: try a few.
port=""
for _ in 1 2 3; do
  candidate=$(free_port)
  write_conf "$candidate"
  /usr/sbin/firebird -p "$candidate" -e "$root/conf" -el "$root/lock" >"$root/server.log" 2>&1 &
  server=$!
  for _ in $(seq 100); do
    kill -0 "$server" 2>/dev/null || break
    if (exec 3<>"/dev/tcp/127.0.0.1/$candidate") 2>/dev/null; then
      port=$candidate
      break
    fi
    sleep 0.1
  done
  [ -n "$port" ] && break
  stop_server
done
if [ -z "$port" ]; then
  echo "fb_virtualenv: o servidor Firebird não iniciou:" >&2
  cat "$root/server.log" >&2
  exit 1
fi

export SALDO_TEST_FB="firebird://SYSDBA:$password@127.0.0.1:$port/$root/data"
export SALDO_TEST_FB_PID=$server
# The command talks to the server over TCP; it keeps the machine's Firebird settings. It runs
# as a child the script waits for, so that a signal to the script reaches it too.
env -u FIREBIRD -u FIREBIRD_LOCK "$@" </dev/stdin &
command=$!
trap 'kill -INT "$command" 2>/dev/null; wait "$command"; exit 130' INT
trap 'kill -TERM "$command" 2>/dev/null; wait "$command"; exit 143' TERM
set +e
wait "$command"
status=$?
set -e
exit "$status"
