#!/usr/bin/env bash
# Stops the servers start-servers.sh started in DIR and removes DIR (kept with --keep, to read
# the logs). Safe to call twice and after a start that failed half way.
set -uo pipefail
dir=${1:?usage: stop-servers.sh DIR}
[ -d "$dir" ] || exit 0

# Ends a process by its pid file and waits until it is gone (at most 10 s).
stop_pid() { # pidfile
    [ -f "$1" ] || return 0
    local pid
    pid=$(head -n 1 "$1")
    [ -n "$pid" ] || return 0
    kill -TERM "$pid" 2>/dev/null || return 0
    for _ in $(seq 100); do
        kill -0 "$pid" 2>/dev/null || return 0
        sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null
}

inn=$dir/inn
if [ -f "$inn/run/innd.pid" ]; then
    pid=$(head -n 1 "$inn/run/innd.pid")
    su news -s /bin/sh -c "INNCONF=$inn/etc/inn.conf /usr/lib/news/bin/ctlinnd -t 5 shutdown tests-done" \
        >/dev/null 2>&1
    for _ in $(seq 100); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    stop_pid "$inn/run/innd.pid"
fi
stop_pid "$dir/dovecot/base/master.pid"
stop_pid "$dir/dovecot/base2/master.pid"
stop_pid "$dir/smtp/pid"
[ "${2:-}" = --keep ] || rm -rf "$dir"
