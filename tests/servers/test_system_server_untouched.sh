#!/usr/bin/env bash
# A Firebird of the machine's own keeps serving while the suite runs beside it.
#
# The machine's server is Debian's 3.0 as a shop runs it: /usr/sbin/firebird
# as the firebird user with the system's root and configuration, port 3050 and
# Firebird's default lock folder, /tmp/firebird. Every Firebird 3 process that
# uses one lock folder shares more than the lock tables of the databases it
# opens: one region of user mapping (fb_user_mapping) in which each process
# that ever created a database, changed a user or mapped a login is listed.
# Whoever creates a database or changes a user tells every listed process and
# waits, holding that region's lock, until each one answers or its PID is gone.
# A process of ours that ended without leaving the list (killed: by a stop that
# gave up waiting, by a test's time-out, a fault test or a sanitizer abort)
# and whose PID is still there (a zombie nobody reaps yet, or a PID the
# machine handed out again: pid_max is 32768 here) then stops the machine's
# server at its next CREATE DATABASE, and logins behind it, until it restarts.
#
# So, beside a running system server, this does what the suite does in a lock
# folder: starts and stops a suite server through scripts/fb-server-start.sh
# and fb-server-stop.sh (on a free port and in folders of its own, so that the
# suite's running servers are left alone), creates databases on it and, as the
# tests do, on the embedded engine as root, and ends one embedded session
# abruptly, keeping its PID until the end. Then:
#   - neither the suite's server nor an embedded engine of ours held a file in
#     the system server's lock folder;
#   - the system server still creates (and drops) a database of its own users
#     and takes logins, answering within 20 s (a wedged server never answers;
#     it is not a speed check);
#   - its log gained no "Authentication error".
#
# Port 3050 free: the system server is started here, after SYSDBA's password
# (CORVANTIS_SYSTEM_FB_PASSWORD, default "system-untouched") is written into
# the system's security database with the embedded engine (in a lock folder of
# this test's own), and stopped by its PID at the end. Port 3050 taken by a
# server this test did not start: it is used when SYSDBA logs in to it with
# that password, and the test is skipped otherwise. Needs root.
set -euo pipefail

CORVANTIS_SOURCE_DIR=${CORVANTIS_SOURCE_DIR:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}
# shellcheck source=../../scripts/lib/outcome.sh
source "$CORVANTIS_SOURCE_DIR/scripts/lib/outcome.sh"

SYSTEM_HOST=127.0.0.1/3050
SYSTEM_PORT=3050
SYSTEM_ROOT=/usr/lib/x86_64-linux-gnu/firebird/3.0
SYSTEM_BINARY=/usr/sbin/firebird
SYSTEM_SECURITY=/var/lib/firebird/3.0/system/security3.fdb
SYSTEM_LOG=/var/log/firebird/firebird3.0.log
SYSTEM_LOCK=/tmp/firebird  # Firebird's default, where the system's server keeps its locks
SYSTEM_PASSWORD=${CORVANTIS_SYSTEM_FB_PASSWORD:-system-untouched}
ANSWER_SECONDS=20

[ "$(id -u)" = 0 ] || fail "needs root: it starts servers as the firebird user"
[ -x "$SYSTEM_BINARY" ] || fail "$SYSTEM_BINARY is missing (scripts/install-deps.sh installs it)"

work=$(mktemp -d /tmp/corvantis-system-untouched-XXXXXX)
chmod 0755 "$work"  # the servers' user reaches their folders below it
SYSTEM_PID=          # the system server, when started here
SUITE_STARTED=       # the suite server of this test ran
HOLDER_PID=          # the process that keeps the ended embedded session's PID

# The suite's server of this test: a free port and folders of its own. The
# defaults of scripts/fb-env.sh are those of the suite's running server; the
# fault tests take their ports from 3061 up, so this looks from 3099 down.
suite_port=
for port in $(seq 3099 -1 3061); do
  (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && continue
  suite_port=$port
  break
done
[ -n "$suite_port" ] || fail "no free port from 3061 to 3099 on 127.0.0.1 for the suite's server"
unset CORVANTIS_FB_VERSION CORVANTIS_FB_ENV_OF
export CORVANTIS_FB_HOST=127.0.0.1/$suite_port CORVANTIS_FB_RUNDIR=$work/suite-server \
  CORVANTIS_FB_DATADIR=$work/suite-data CORVANTIS_FB_USER=SYSDBA CORVANTIS_FB_PASSWORD=masterkey
# The embedded engines' lock folder the scripts choose, here one of this
# test's own where they let it be chosen: the session ended below stays listed
# there, and the suite's other embedded engines are spared waiting for it.
export CORVANTIS_EMBEDDED_LOCK=$work/embedded-lock
# The environment every script and test gives its processes.
# shellcheck source=../../scripts/fb-env.sh
source "$CORVANTIS_SOURCE_DIR/scripts/fb-env.sh"
# shellcheck source=../../scripts/lib/isql.sh
source "$CORVANTIS_SOURCE_DIR/scripts/lib/isql.sh"

# stop_pid PID: SIGTERM, then SIGKILL when it is still there after 30 s; waits
# for it (a child of this shell).
stop_pid() {
  kill -TERM "$1" 2>/dev/null || return 0
  local _
  for _ in $(seq 300); do
    kill -0 "$1" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}

cleanup() {
  # The ended session's PID goes first: a server waiting for its answer can
  # then finish what it was doing and stop on SIGTERM.
  if [ -n "$HOLDER_PID" ]; then stop_pid "$HOLDER_PID"; fi
  if [ -n "$SUITE_STARTED" ]; then bash "$CORVANTIS_SOURCE_DIR/scripts/fb-server-stop.sh" >/dev/null 2>&1 || true; fi
  if [ -n "$SYSTEM_PID" ]; then stop_pid "$SYSTEM_PID"; fi
  rm -rf "$work"
}
trap cleanup EXIT

system_login() {  # the system server's services manager takes SYSDBA's password
  fbsvcmgr "$SYSTEM_HOST:service_mgr" user SYSDBA password "$SYSTEM_PASSWORD" info_server_version
}

# answers COMMAND...: runs it for at most ANSWER_SECONDS (then it is killed:
# isql-fb does not stop on SIGTERM); its output goes to $work/answer.out.
answers() {
  "$@" >"$work/answer.out" 2>&1 &
  local pid=$! _ status=0
  for _ in $(seq $((ANSWER_SECONDS * 10))); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    echo "no answer within $ANSWER_SECONDS s" >>"$work/answer.out"
    return 124
  fi
  wait "$pid" || status=$?
  return "$status"
}

# --- the system server ---------------------------------------------------------------

if (exec 3<>"/dev/tcp/127.0.0.1/$SYSTEM_PORT") 2>/dev/null; then
  system_login >/dev/null 2>&1 ||
    { echo "SKIP: port $SYSTEM_PORT is taken by a server this test did not start, and SYSDBA does not log in to it with CORVANTIS_SYSTEM_FB_PASSWORD"; exit 0; }
  note "using the server already on port $SYSTEM_PORT"
else
  [ -f "$SYSTEM_SECURITY" ] || fail "the system's security database $SYSTEM_SECURITY is missing"
  # The password goes in through the embedded engine, in a lock folder of this
  # test's own, so that setting up touches nothing the suite is tested for.
  printf "create or alter user SYSDBA password '%s' using plugin Srp;\ncommit;\n" \
    "${SYSTEM_PASSWORD//\'/\'\'}" >"$work/system-password.sql"
  mkdir "$work/setup-lock"
  FIREBIRD=$SYSTEM_ROOT FIREBIRD_LOCK=$work/setup-lock \
    isql-fb -q -user SYSDBA -i "$work/system-password.sql" "$SYSTEM_SECURITY" >"$work/system-password.out" 2>&1 ||
    fail "setting SYSDBA's password in $SYSTEM_SECURITY failed: $(cat "$work/system-password.out")"
  # As a shop's server runs: the system's root and configuration, nothing of ours.
  env -u FIREBIRD_LOCK -u FIREBIRD_TMP FIREBIRD=$SYSTEM_ROOT \
    setsid setpriv --reuid=firebird --regid=firebird --init-groups "$SYSTEM_BINARY" \
    </dev/null >"$work/system.out" 2>&1 &
  SYSTEM_PID=$!
  for _ in $(seq 100); do
    system_login >/dev/null 2>&1 && break
    kill -0 "$SYSTEM_PID" 2>/dev/null || fail "the system server ended at its start: $(cat "$work/system.out")"
    sleep 0.2
  done
  system_login >/dev/null 2>&1 || fail "the system server started (pid $SYSTEM_PID) but takes no login on $SYSTEM_HOST"
  note "system server started (pid $SYSTEM_PID) on $SYSTEM_HOST"
fi
log_start=$(stat -c %s "$SYSTEM_LOG" 2>/dev/null || echo 0)

# A database of the system server's own users, in a folder its user writes.
mkdir "$work/system-data"
chown firebird:firebird "$work/system-data"
system_db=$SYSTEM_HOST:$work/system-data/own.fdb
printf "CREATE DATABASE '%s' USER 'SYSDBA' PASSWORD '%s';\n" "$system_db" "$SYSTEM_PASSWORD" >"$work/system-create.sql"
printf 'DROP DATABASE;\n' >"$work/drop.sql"
printf 'SELECT 1 FROM RDB$DATABASE;\n' >"$work/select.sql"
answers isql-fb -q -bail -i "$work/system-create.sql" ||
  fail "the system server did not create a database before the suite's steps: $(cat "$work/answer.out")"
answers isql-fb -q -user SYSDBA -password "$SYSTEM_PASSWORD" "$system_db" -i "$work/select.sql" ||
  fail "isql-fb did not log in to the system server before the suite's steps: $(cat "$work/answer.out")"
answers isql-fb -q -user SYSDBA -password "$SYSTEM_PASSWORD" "$system_db" -i "$work/drop.sql" ||
  fail "the system server did not drop its database before the suite's steps: $(cat "$work/answer.out")"

# --- what the suite does beside it -----------------------------------------------------

problems=()

# files_in_system_lock PID: the files of that process in the system server's lock folder.
files_in_system_lock() {
  local fd target
  for fd in /proc/"$1"/fd/*; do
    target=$(readlink "$fd" 2>/dev/null) || continue
    case $target in "$SYSTEM_LOCK"/*) echo "$target" ;; esac
  done | sort -u
}

start_out=$(bash "$CORVANTIS_SOURCE_DIR/scripts/fb-server-start.sh" 2>&1) ||
  fail "the suite's server did not start on $CORVANTIS_FB_HOST: $start_out"
SUITE_STARTED=1
suite_pid=$(cat "$FB_PID_FILE")
note "suite server started (pid $suite_pid) on $CORVANTIS_FB_HOST"

# A database on the suite's server, as the sample databases are made.
suite_db=$CORVANTIS_FB_HOST:$CORVANTIS_FB_DATADIR/suite.fdb
printf "CREATE DATABASE '%s' USER '%s' PASSWORD '%s';\n" "$suite_db" "$CORVANTIS_FB_USER" "$CORVANTIS_FB_PASSWORD" \
  >"$work/suite-create.sql"
isql-fb -q -bail -i "$work/suite-create.sql" >"$work/suite-create.out" 2>&1 ||
  fail "creating a database on the suite's server failed: $(cat "$work/suite-create.out")"
shared=$(files_in_system_lock "$suite_pid")
[ -z "$shared" ] || problems+=("the suite's server (pid $suite_pid) holds files in the system server's lock folder: $(tr '\n' ' ' <<<"$shared")")
isql_drop "$suite_db" || fail "dropping the database on the suite's server failed"

# A database on the embedded engine as root, as the tests make theirs.
mkdir "$work/embedded"
printf "CREATE DATABASE '%s' USER '%s' PASSWORD '%s' PAGE_SIZE 8192;\n" "$work/embedded/scratch.fdb" \
  "$CORVANTIS_FB_USER" "$CORVANTIS_FB_PASSWORD" >"$work/embedded-create.sql"
ISC_USER=$CORVANTIS_FB_USER ISC_PASSWORD=$CORVANTIS_FB_PASSWORD isql-fb -q -b -i "$work/embedded-create.sql" \
  >"$work/embedded-create.out" 2>&1 || fail "creating a database on the embedded engine failed: $(cat "$work/embedded-create.out")"
isql_drop "$work/embedded/scratch.fdb" || fail "dropping the embedded database failed"

# An embedded session that ends abruptly: it creates a database, is killed
# with SIGKILL, and its PID stays until the end (the holder reaps it only
# when told to, at exit).
cat >"$work/holder.py" <<'EOF'
import os, signal, subprocess, sys, time
database, user, password, marker = sys.argv[1:5]
session = subprocess.Popen(["isql-fb", "-q", "-user", user, "-password", password],
                           stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
session.stdin.write(("CREATE DATABASE '%s';\nSELECT '%s' FROM RDB$DATABASE;\n" % (database, marker)).encode())
session.stdin.flush()
ready = False
for line in session.stdout:
    text = line.decode(errors="replace")
    sys.stdout.write(text)
    if marker in text:
        ready = True
        break
    if "Statement failed" in text:
        break
print(("session pid %d" if ready else "session failed (pid %d)") % session.pid, flush=True)
reap = []
signal.signal(signal.SIGUSR1, lambda *_: (os.kill(session.pid, signal.SIGKILL), print("killed", flush=True)))
signal.signal(signal.SIGTERM, lambda *_: reap.append(1))
while not reap:
    time.sleep(0.1)
os.kill(session.pid, signal.SIGKILL)
session.wait()
EOF
python3 "$work/holder.py" "$work/embedded/ended.fdb" "$CORVANTIS_FB_USER" "$CORVANTIS_FB_PASSWORD" "session-ready-$$" \
  >"$work/holder.out" 2>&1 &
HOLDER_PID=$!
session_pid=
for _ in $(seq 200); do
  session_pid=$(sed -n 's/^session pid \([0-9]*\)$/\1/p' "$work/holder.out")
  [ -n "$session_pid" ] && break
  grep -q '^session failed' "$work/holder.out" && break
  kill -0 "$HOLDER_PID" 2>/dev/null || break
  sleep 0.1
done
[ -n "$session_pid" ] || fail "the embedded session did not create its database: $(cat "$work/holder.out")"
shared=$(files_in_system_lock "$session_pid")
[ -z "$shared" ] || problems+=("an embedded isql-fb of ours (pid $session_pid) holds files in the system server's lock folder: $(tr '\n' ' ' <<<"$shared")")
kill -USR1 "$HOLDER_PID"
for _ in $(seq 100); do grep -q '^killed$' "$work/holder.out" && break; sleep 0.1; done
grep -q '^killed$' "$work/holder.out" || fail "the embedded session was not ended: $(cat "$work/holder.out")"

stop_out=$(bash "$CORVANTIS_SOURCE_DIR/scripts/fb-server-stop.sh" 2>&1) ||
  fail "the suite's server did not stop: $stop_out"
SUITE_STARTED=
note "suite server stopped; the ended session's pid $session_pid is still there"

# --- the system server afterwards ------------------------------------------------------

if answers isql-fb -q -bail -i "$work/system-create.sql"; then
  answers isql-fb -q -user SYSDBA -password "$SYSTEM_PASSWORD" "$system_db" -i "$work/select.sql" ||
    problems+=("isql-fb does not log in to the system server's new database: $(cat "$work/answer.out")")
  answers isql-fb -q -user SYSDBA -password "$SYSTEM_PASSWORD" "$system_db" -i "$work/drop.sql" ||
    problems+=("the system server does not drop its new database: $(cat "$work/answer.out")")
else
  problems+=("the system server no longer creates a database of its own users: $(cat "$work/answer.out")")
fi
answers system_login ||
  problems+=("the system server takes no login on its services manager: $(cat "$work/answer.out")")

authentication_errors=$(tail -c +"$((log_start + 1))" "$SYSTEM_LOG" 2>/dev/null | grep -c 'Authentication error' || true)
[ "$authentication_errors" = 0 ] ||
  problems+=("the server log $SYSTEM_LOG gained $authentication_errors \"Authentication error\" entries")

if [ ${#problems[@]} -gt 0 ]; then
  printf 'problem: %s\n' "${problems[@]}" >&2
  fail "the system server on $SYSTEM_HOST was disturbed by the suite beside it (${#problems[@]} problems above)"
fi
pass "the system server on $SYSTEM_HOST kept creating databases and taking logins beside the suite, which kept out of its lock folder"
