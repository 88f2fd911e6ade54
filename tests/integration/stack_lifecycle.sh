#!/usr/bin/env bash
# Starting and stopping the local stack leaves no process behind, and a second start of a running
# stack changes nothing.
#   stack_lifecycle.sh STACK_SCRIPT DIR BINDIR
set -euo pipefail
stack=$1 dir=$2 bin=$3

fail() { echo "FAIL: $*" >&2; bash "$stack" stop "$dir" >/dev/null 2>&1 || true; exit 1; }

bash "$stack" start "$dir" --bin "$bin" --ports auto --fresh >/dev/null || fail "start"
bash "$stack" status "$dir" >/dev/null || fail "status after start is not all running"
pids=()
for name in mosquitto cloudsim devicesim; do
  pid=$(cat "$dir/run/$name.pid")
  [ -d "/proc/$pid" ] || fail "$name is not running"
  pids+=("$pid")
done
[ -s "$dir/app/config.json" ] || fail "no application configuration"
[ -s "$dir/ca/ca.pem" ] || fail "no CA"
grep -q '^allow_anonymous false$' "$dir/mosquitto/mosquitto.conf" || fail "anonymous access allowed"
[ "$(grep -c '^listener ' "$dir/mosquitto/mosquitto.conf")" = 1 ] || fail "more than one listener"
grep -q '^certfile ' "$dir/mosquitto/mosquitto.conf" || fail "the listener is not TLS"

again=$(bash "$stack" start "$dir" --bin "$bin") || fail "a second start failed"
[[ "$again" == *"already running"* ]] || fail "a second start did not find the running stack"
for name in mosquitto cloudsim devicesim; do
  [ "$(cat "$dir/run/$name.pid")" = "${pids[0]}" ] && pids=("${pids[@]:1}") || fail "$name was restarted"
done

bash "$stack" stop "$dir" || fail "stop"
if bash "$stack" status "$dir" >/dev/null; then fail "status after stop says running"; fi
for name in mosquitto cloudsim devicesim; do
  [ ! -e "$dir/run/$name.pid" ] || fail "pid file of $name left behind"
done
# Nothing of this stack is left, under any name.
left=$(pgrep -f -- "$dir/" || true)
[ -z "$left" ] || fail "processes left behind: $(ps -o pid=,args= -p "$left" | tr '\n' ';')"
bash "$stack" stop "$dir" || fail "a second stop is not harmless"
echo "stack lifecycle: ok"
