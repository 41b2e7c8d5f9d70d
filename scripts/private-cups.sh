#!/usr/bin/env bash
# Runs a command with a private CUPS scheduler: cupsd on 127.0.0.1 and a free port, everything it
# writes in a temporary folder, and one queue without a driver, "Matricni", whose device writes
# every job's bytes to a file of its own. The command gets
#   CUPS_SERVER        the scheduler's address
#   KVARTON_RAW_QUEUE  the queue's name
#   KVARTON_RAW_JOBS   the folder of the jobs, job-001, job-002, … in the order printed
# The Windows build reaches the same queue through Wine's spooler, which hands its jobs to CUPS.
set -euo pipefail
[ -x /usr/sbin/cupsd ] || { echo "private-cups: cupsd is not installed (cups-daemon)"; exit 1; }
dir=$(mktemp -d)
cupsd_pid=
cleanup() {
    [ -n "$cupsd_pid" ] && kill "$cupsd_pid" 2>/dev/null && wait "$cupsd_pid" 2>/dev/null
    rm -rf "$dir"
}
trap cleanup EXIT
mkdir -p "$dir"/{spool/tmp,cache,state,log,tmp,bin/backend,jobs}
ln -s /usr/lib/cups/daemon "$dir/bin/daemon"
cat >"$dir/bin/backend/tofile" <<BACKEND
#!/bin/sh
if [ \$# -eq 0 ]; then echo 'direct tofile "Unknown" "Jobs to files"'; exit 0; fi
n=\$(ls "$dir/jobs" | wc -l)
out=\$(printf '%s/jobs/job-%03d' "$dir" \$((n + 1)))
if [ \$# -ge 6 ]; then cat "\$6" >"\$out.tmp"; else cat >"\$out.tmp"; fi
mv "\$out.tmp" "\$out"
BACKEND
chmod 700 "$dir/bin/backend/tofile" # owner-only: cupsd runs it as its own user
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
cat >"$dir/cupsd.conf" <<CONF
Listen 127.0.0.1:$port
Browsing No
WebInterface No
DefaultAuthType None
LogLevel warn
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
    Allow all
  </Limit>
</Policy>
CONF
cat >"$dir/cups-files.conf" <<CONF
ServerRoot $dir
ServerBin $dir/bin
RequestRoot $dir/spool
CacheDir $dir/cache
StateDir $dir/state
TempDir $dir/tmp
ErrorLog $dir/log/error_log
AccessLog $dir/log/access_log
PageLog $dir/log/page_log
Printcap $dir/printcap
Sandboxing Relaxed
CONF
/usr/sbin/cupsd -f -c "$dir/cupsd.conf" -s "$dir/cups-files.conf" >"$dir/log/cupsd.out" 2>&1 &
cupsd_pid=$!
for _ in $(seq 1 100); do
    lpstat -h "127.0.0.1:$port" -r >/dev/null 2>&1 && break
    sleep 0.05
done
/usr/sbin/lpadmin -h "127.0.0.1:$port" -p Matricni -E -v tofile:/jobs -o printer-error-policy=abort-job ||
    { echo "private-cups: lpadmin failed"; cat "$dir/log/error_log" 2>/dev/null; exit 1; }
export CUPS_SERVER="127.0.0.1:$port" KVARTON_RAW_QUEUE=Matricni KVARTON_RAW_JOBS="$dir/jobs"
"$@"
