# Shared defaults of the test servers, sourced by the server scripts, the
# tests' shell steps and the benchmarks. Every value can be overridden from the
# environment.
#
# CORVANTIS_FB_VERSION  which server: 3.0 (Debian's, the default), 2.5 or 5.0
#                       (Firebird's release trees, scripts/fb-release-tree.sh)
# CORVANTIS_FB_HOST     host/port in the client's form; the server listens there
# CORVANTIS_FB_USER     the administrator the tests connect as
# CORVANTIS_FB_PASSWORD its password, written into the security database at start
# CORVANTIS_FB_DATADIR  a folder the server's own user can write; test databases live here
# CORVANTIS_FB_RUNDIR   the server's private root: configuration, security
#                       database, lock folder, pid file and output
#
# Each version has a port, a root and a data folder of its own, so the three
# run side by side, and none of them shares a lock folder with a Firebird of
# the machine's own (which keeps Firebird's default, /tmp/firebird).

export CORVANTIS_FB_VERSION="${CORVANTIS_FB_VERSION:-3.0}"
case "$CORVANTIS_FB_VERSION" in
  3.0) fb_default_port=3051 fb_suffix= ;;
  2.5) fb_default_port=3052 fb_suffix=-2.5 ;;
  5.0) fb_default_port=3053 fb_suffix=-5.0 ;;
  *)
    echo "fb-env: unknown server version '$CORVANTIS_FB_VERSION' (3.0, 2.5 or 5.0)" >&2
    return 2 2>/dev/null || exit 2
    ;;
esac
# Values inherited from a shell that had sourced this for another version are
# that version's: each version's defaults follow it.
if [ -n "${CORVANTIS_FB_ENV_OF:-}" ] && [ "$CORVANTIS_FB_ENV_OF" != "$CORVANTIS_FB_VERSION" ]; then
  unset CORVANTIS_FB_HOST CORVANTIS_FB_DATADIR CORVANTIS_FB_RUNDIR
fi
export CORVANTIS_FB_ENV_OF="$CORVANTIS_FB_VERSION"
export CORVANTIS_FB_HOST="${CORVANTIS_FB_HOST:-127.0.0.1/$fb_default_port}"
export CORVANTIS_FB_USER="${CORVANTIS_FB_USER:-SYSDBA}"
export CORVANTIS_FB_PASSWORD="${CORVANTIS_FB_PASSWORD:-masterkey}"
export CORVANTIS_FB_DATADIR="${CORVANTIS_FB_DATADIR:-/tmp/corvantis-fb$fb_suffix}"
export CORVANTIS_FB_RUNDIR="${CORVANTIS_FB_RUNDIR:-/tmp/corvantis-fb-server$fb_suffix}"
unset fb_default_port fb_suffix

# The address part before the "/" and the port after it; a host without a port
# means the client's default port.
CORVANTIS_FB_ADDRESS="${CORVANTIS_FB_HOST%%/*}"
if [[ "$CORVANTIS_FB_HOST" == */* ]]; then
  CORVANTIS_FB_PORT="${CORVANTIS_FB_HOST#*/}"
else
  CORVANTIS_FB_PORT=3050
fi

# The lock folder and local-protocol name of this server alone.
FB_LOCK_DIR="$CORVANTIS_FB_RUNDIR/lock"
FB_IPC_NAME="CORVANTIS_$CORVANTIS_FB_PORT"
FB_PID_FILE="$CORVANTIS_FB_RUNDIR/firebird.pid"
FB_OUTPUT_FILE="$CORVANTIS_FB_RUNDIR/firebird.out"

# shellcheck source=lib/embedded-lock.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib/embedded-lock.sh"

# Where each server's programs and files come from: Debian's packages for 3.0,
# an unpacked release tree for the others.
case "$CORVANTIS_FB_VERSION" in
  3.0)
    FB_SERVER_BINARY=/usr/sbin/firebird
    FB_SYSTEM_ROOT=/usr/lib/x86_64-linux-gnu/firebird/3.0
    FB_SECURITY_DATABASE=/var/lib/firebird/3.0/system/security3.fdb
    FB_LOG_FILE=/var/log/firebird/firebird3.0.log
    ;;
  2.5)
    FB_TREE_VERSION=2.5.9
    FB_SYSTEM_ROOT="${CORVANTIS_FB_TREES:-/var/cache/corvantis/firebird}/$FB_TREE_VERSION"
    FB_SERVER_BINARY="$FB_SYSTEM_ROOT/bin/fbserver"
    FB_SECURITY_DATABASE="$FB_SYSTEM_ROOT/security2.fdb"
    FB_LOG_FILE="$CORVANTIS_FB_RUNDIR/firebird.log"
    ;;
  5.0)
    FB_TREE_VERSION=5.0.4
    FB_SYSTEM_ROOT="${CORVANTIS_FB_TREES:-/var/cache/corvantis/firebird}/$FB_TREE_VERSION"
    FB_SERVER_BINARY="$FB_SYSTEM_ROOT/bin/firebird"
    FB_SECURITY_DATABASE="$FB_SYSTEM_ROOT/security5.fdb"
    FB_LOG_FILE="$CORVANTIS_FB_RUNDIR/firebird.log"
    ;;
esac
