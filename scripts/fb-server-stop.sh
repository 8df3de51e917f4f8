#!/usr/bin/env bash
# Stops the server that scripts/fb-server-start.sh started (the version of
# CORVANTIS_FB_VERSION): exactly the process its PID file names, and only while
# that process is still the server binary. Waits until it has gone. Nothing
# recorded or nothing running: nothing to do.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=fb-env.sh
source "$here/fb-env.sh"
# shellcheck source=lib/fb-process.sh
source "$here/lib/fb-process.sh"

if [ ! -f "$FB_PID_FILE" ]; then
  echo "fb-server-stop: no server recorded in $FB_PID_FILE"
  exit 0
fi
if ! pid="$(fb_recorded_server_pid)"; then
  echo "fb-server-stop: the recorded server ($(cat "$FB_PID_FILE")) is not running"
  rm -f "$FB_PID_FILE"
  exit 0
fi

# The server shuts down cleanly on SIGTERM: it closes its databases first.
kill -TERM "$pid"
for _ in $(seq 1 150); do
  if ! fb_is_server_process "$pid"; then
    rm -f "$FB_PID_FILE"
    echo "fb-server-stop: stopped (pid $pid)"
    exit 0
  fi
  sleep 0.2
done

echo "fb-server-stop: pid $pid ignored SIGTERM for 30 s; killing it" >&2
kill -KILL "$pid" 2>/dev/null || true
while fb_is_server_process "$pid"; do sleep 0.2; done
rm -f "$FB_PID_FILE"
echo "fb-server-stop: killed (pid $pid)"
