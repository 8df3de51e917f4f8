#!/usr/bin/env bash
# on-server.sh VERSION COMMAND [ARG...]: runs a test against the suite's server
# of that Firebird version (2.5, 3.0 or 5.0; ports and folders in
# scripts/fb-env.sh), whatever server the caller's environment named.
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: on-server.sh VERSION COMMAND [ARG...]" >&2; exit 2; }
export CORVANTIS_FB_VERSION=$1
shift
unset CORVANTIS_FB_HOST CORVANTIS_FB_DATADIR CORVANTIS_FB_RUNDIR CORVANTIS_FB_ENV_OF
# shellcheck source=../../scripts/fb-env.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/fb-env.sh"
exec "$@"
