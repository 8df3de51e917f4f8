#!/usr/bin/env bash
# Starts a Firebird server for the tests and the benchmarks, bound to
# 127.0.0.1 on the port of CORVANTIS_FB_HOST: Debian's 3.0 by default, or with
# CORVANTIS_FB_VERSION=2.5 or 5.0 Firebird's release tree of that version
# (unpacked once per machine by scripts/fb-release-tree.sh). Ports, folders and
# their defaults: scripts/fb-env.sh.
#
# The server runs from a private root folder (CORVANTIS_FB_RUNDIR) that mirrors
# its installation except for firebird.conf and the security database, which
# are its own, and it keeps its locks in a folder of its own. Nothing of the
# system's Firebird is changed or shared, and a system server on 3050 runs
# beside it undisturbed.
#
# Idempotent: a server this script started and that still answers is left
# running. Runs as root (it installs missing packages and switches to the
# firebird user). The server's PID goes to $CORVANTIS_FB_RUNDIR/firebird.pid;
# scripts/fb-server-stop.sh stops exactly that process.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=fb-env.sh
source "$here/fb-env.sh"
# shellcheck source=lib/fb-process.sh
source "$here/lib/fb-process.sh"

fail() {
  echo "fb-server-start: $*" >&2
  exit 1
}

[ "$(id -u)" -eq 0 ] || fail "must run as root (it installs packages and starts the server as the firebird user)"
[[ "$CORVANTIS_FB_PORT" =~ ^[0-9]+$ ]] || fail "CORVANTIS_FB_HOST '$CORVANTIS_FB_HOST' names no numeric port"

"$here/install-deps.sh"
if [ "$CORVANTIS_FB_VERSION" != 3.0 ]; then
  "$here/fb-release-tree.sh" "$FB_TREE_VERSION" >/dev/null || fail "Firebird $FB_TREE_VERSION's tree is not to be had"
fi

# The answer check also proves the password: the services manager refuses a
# wrong one. Bounded: a server that hangs (seen once with 2.5, all its threads
# waiting) must fail the start, not hang it.
server_answers() {
  timeout 20 fbsvcmgr "$CORVANTIS_FB_HOST:service_mgr" user "$CORVANTIS_FB_USER" password "$CORVANTIS_FB_PASSWORD" \
    info_server_version >/dev/null 2>&1
}

if pid="$(fb_recorded_server_pid)"; then
  if server_answers; then
    echo "fb-server-start: already running (pid $pid) on $CORVANTIS_FB_HOST"
    exit 0
  fi
  fail "the server of pid $pid runs but does not answer on $CORVANTIS_FB_HOST; stop it with scripts/fb-server-stop.sh"
fi
rm -f "$FB_PID_FILE"

[ -x "$FB_SERVER_BINARY" ] || fail "$FB_SERVER_BINARY is missing"
[ -d "$FB_SYSTEM_ROOT" ] || fail "the server's root folder $FB_SYSTEM_ROOT is missing"
[ -f "$FB_SECURITY_DATABASE" ] || fail "the security database $FB_SECURITY_DATABASE is missing"
if fb_port_taken "$CORVANTIS_FB_PORT"; then
  fail "port $CORVANTIS_FB_PORT on 127.0.0.1 is taken by another process; set CORVANTIS_FB_HOST to 127.0.0.1/<free port>"
fi

# Private root: links to everything of the installation's root but
# firebird.conf and the security database, which are the server's own. The
# root belongs to the server's user: the release trees' servers write their
# log there.
security_name="$(basename "$FB_SECURITY_DATABASE")"
security_copy="$CORVANTIS_FB_RUNDIR/$security_name"
mkdir -p "$CORVANTIS_FB_RUNDIR"
for entry in "$FB_SYSTEM_ROOT"/*; do
  name="$(basename "$entry")"
  case "$name" in
    firebird.conf | intl | "$security_name" | firebird.log | lock | tmp) continue ;;
  esac
  ln -sfn "$entry" "$CORVANTIS_FB_RUNDIR/$name"
done
# The character sets' module must be a real file under the root: loaded
# through a link, the server knows none of its character sets ("CHARACTER SET
# WIN1252 is not defined") although the module loads.
rm -rf "$CORVANTIS_FB_RUNDIR/intl"
cp -rL "$FB_SYSTEM_ROOT/intl" "$CORVANTIS_FB_RUNDIR/intl"
{
  grep -v -E '^[[:space:]]*(RemoteBindAddress|RemoteServicePort|RemoteServiceName|SecurityDatabase|IpcName)[[:space:]]*=' \
    "$FB_SYSTEM_ROOT/firebird.conf" || true
  echo "RemoteBindAddress = 127.0.0.1"
  echo "RemoteServicePort = $CORVANTIS_FB_PORT"
  # The local protocol's name (Windows' XNET): no two servers share one.
  echo "IpcName = $FB_IPC_NAME"
  # 2.5 keeps its users in the root's security2.fdb and knows no such line.
  [ "$CORVANTIS_FB_VERSION" = 2.5 ] || echo "SecurityDatabase = $security_copy"
} >"$CORVANTIS_FB_RUNDIR/firebird.conf"
chmod 0644 "$CORVANTIS_FB_RUNDIR/firebird.conf"

if [ ! -f "$security_copy" ]; then
  cp "$FB_SECURITY_DATABASE" "$security_copy"
fi
chown firebird:firebird "$CORVANTIS_FB_RUNDIR" "$security_copy"
chmod 0755 "$CORVANTIS_FB_RUNDIR"
chmod 0660 "$security_copy"

# The lock and temporary folders are the server's alone and belong to its user.
for dir in "$FB_LOCK_DIR" "$CORVANTIS_FB_RUNDIR/tmp" "$CORVANTIS_FB_DATADIR"; do
  mkdir -p "$dir"
  chown firebird:firebird "$dir"
  chmod 0770 "$dir"
done

# Everything below runs with the server's root, lock folder and (for the
# release trees) libraries, and without a caller's ISC_USER and ISC_PASSWORD
# (the tests export them for isql-fb): a 2.5 server that inherits them hangs
# at its first connection and never answers.
fb_server_env=(-u ISC_USER -u ISC_PASSWORD FIREBIRD="$CORVANTIS_FB_RUNDIR" FIREBIRD_LOCK="$FB_LOCK_DIR" FIREBIRD_TMP="$CORVANTIS_FB_RUNDIR/tmp")
[ "$CORVANTIS_FB_VERSION" = 3.0 ] || fb_server_env+=(LD_LIBRARY_PATH="$FB_SYSTEM_ROOT/lib")
# 2.5 asks whether a thread still exists in a way that, under glibc 2.34 and
# later, now and then ends the server with a SIGSEGV; a preloaded library
# answers that question instead (scripts/lib/fb25-live-threads.c).
if [ "$CORVANTIS_FB_VERSION" = 2.5 ]; then
  live_threads="$CORVANTIS_FB_RUNDIR/fb25-live-threads.so"
  if [ ! -f "$live_threads" ] || [ "$here/lib/fb25-live-threads.c" -nt "$live_threads" ]; then
    cc -shared -fPIC -O2 -o "$live_threads" "$here/lib/fb25-live-threads.c" -ldl -lpthread ||
      fail "building $live_threads failed"
  fi
  chmod 0644 "$live_threads"
  fb_server_env+=(LD_PRELOAD="$live_threads")
fi

# The password is set with the embedded engine, which needs none, on the
# server's own security database; 2.5's tree has no embedded engine, so its
# password is changed through the running server below. The script goes
# through a file because the statement must not appear in a process list.
password_sql="$(mktemp)"
trap 'rm -f "$password_sql"' EXIT
escaped_password="${CORVANTIS_FB_PASSWORD//\'/\'\'}"
case "$CORVANTIS_FB_VERSION" in
  3.0 | 5.0)
    isql=isql-fb
    [ "$CORVANTIS_FB_VERSION" = 3.0 ] || isql="$FB_SYSTEM_ROOT/bin/isql"
    printf "create or alter user %s password '%s' using plugin Srp;\ncommit;\n" \
      "$CORVANTIS_FB_USER" "$escaped_password" >"$password_sql"
    if ! env "${fb_server_env[@]}" "$isql" -q -user "$CORVANTIS_FB_USER" -i "$password_sql" "$security_copy" \
      >"$CORVANTIS_FB_RUNDIR/password.out" 2>&1; then
      cat "$CORVANTIS_FB_RUNDIR/password.out" >&2
      fail "could not set the password of $CORVANTIS_FB_USER in $security_copy"
    fi
    chown firebird:firebird "$security_copy"
    ;;
esac

# Started directly as the firebird user (no init system, no guard process), in a
# session of its own so that it outlives the caller's terminal and job.
env "${fb_server_env[@]}" setsid setpriv --reuid=firebird --regid=firebird --init-groups \
  "$FB_SERVER_BINARY" </dev/null >"$FB_OUTPUT_FILE" 2>&1 &
starter=$!

# 2.5's server leaves the process that started it, so the server is the
# process listening on the port, checked to be the server's binary.
pid=
for _ in $(seq 1 150); do
  pid="$(fb_listening_pid "$CORVANTIS_FB_PORT")" && fb_is_server_process "$pid" && break
  pid=
  sleep 0.2
done

if [ -n "$pid" ] && [ "$CORVANTIS_FB_VERSION" = 2.5 ] && [ "$CORVANTIS_FB_PASSWORD" != masterkey ]; then
  # The tree's security database comes with the password masterkey.
  printf "alter user %s password '%s';\ncommit;\n" "$CORVANTIS_FB_USER" "$escaped_password" >"$password_sql"
  isql-fb -q -user "$CORVANTIS_FB_USER" -password masterkey -i "$password_sql" \
    "$CORVANTIS_FB_HOST:$security_copy" >"$CORVANTIS_FB_RUNDIR/password.out" 2>&1 || true
fi

if [ -n "$pid" ]; then
  echo "$pid" >"$FB_PID_FILE"
  for _ in $(seq 1 100); do
    if server_answers; then
      echo "fb-server-start: Firebird $CORVANTIS_FB_VERSION running (pid $pid) on $CORVANTIS_FB_HOST, databases in $CORVANTIS_FB_DATADIR"
      exit 0
    fi
    sleep 0.2
  done
fi

{
  echo "fb-server-start: the server did not come up on $CORVANTIS_FB_HOST"
  echo "--- server output ($FB_OUTPUT_FILE):"
  cat "$FB_OUTPUT_FILE"
  echo "--- end of the server log:"
  tail -n 20 "$FB_LOG_FILE" 2>/dev/null || true
  cat "$CORVANTIS_FB_RUNDIR/password.out" 2>/dev/null || true
} >&2
# A server that hangs ignores SIGTERM as well.
for p in $pid $starter; do
  if fb_is_server_process "$p"; then
    kill -TERM "$p"
    sleep 2
    ! fb_is_server_process "$p" || kill -KILL "$p"
  fi
done
rm -f "$FB_PID_FILE"
exit 1
