#!/bin/bash
# Times one receive cycle of the tray program against dovecot on loopback, in the same run as
# its floors and peers, and prints the times, the ratios and the cycle's peak memory:
#   protocol floor  pop3_floor.c: UIDL, every message retrieved and deleted, QUIT (the server's
#                   expunge included), all pipelined on one connection
#   store floors    the same messages as one blob row each, committed in the cycle's groups, WAL,
#                   synchronous=FULL: once with the log's checkpoints as the cycle runs them (on a
#                   thread of their own, every 40 MB of log: the fair floor, to which the cycle is
#                   compared) and once with the engine's own inside the commits
#   cycle           bench_receive: every message fetched, stored with ten active rules, deleted
#   fetchmail       delivering through maildir_deliver.c into a durable Maildir (deleting)
#   getmail6        into a Maildir (deleting)
# Each contender gets a fresh copy of the same mailbox. Everything lives in a temporary directory
# that is removed at the end, with the dovecot it started and the user it added. The served
# mailbox lives in memory (/dev/shm) where it can: a mail server is another machine, whose disk
# the client's flushes do not share.
#
# usage: bench/receive/run.sh [--count N] [--rounds R] [--build DIR] [--no-peers] [--served-on-disk]
#   --count: messages in the mailbox (2000); --rounds: runs of the floors and the cycle (3; the
#   peers, which take minutes, run once); --no-peers: floors and cycle only; --served-on-disk:
#   the served mailbox on the disk the client writes to.
# NUVIX_BENCH_WRAP prefixes the cycle's command (a profiler: "perf record -g -o /tmp/cycle.data").
# Needs root (a dovecot instance and an unprivileged user for the peers); installs the Debian
# packages it needs when they are missing.
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
COUNT=2000
BUILD=$ROOT/build-rel
PEERS=1
ROUNDS=3
CYCLE_WRAP=${NUVIX_BENCH_WRAP:-}
SERVED_IN_MEMORY=1
while [ $# -gt 0 ]; do
  case $1 in
    --count) COUNT=$2; shift 2 ;;
    --build) BUILD=$2; shift 2 ;;
    --rounds) ROUNDS=$2; shift 2 ;;
    --no-peers) PEERS=0; shift ;;
    --served-on-disk) SERVED_IN_MEMORY=0; shift ;;
    *) echo "usage: $0 [--count N] [--rounds R] [--build DIR] [--no-peers] [--served-on-disk]" >&2; exit 64 ;;
  esac
done
BIN=$BUILD/bin/bench_receive
[ -x "$BIN" ] || { echo "run.sh: $BIN is missing; build it with: scripts/setup build-rel && cmake --build build-rel" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || { echo "run.sh: run as root (dovecot and the peers' user)" >&2; exit 1; }

# 1. Packages, only those missing.
missing=()
for p in dovecot-pop3d dovecot-lmtpd fetchmail getmail6 procmail gcc libc6-dev; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "run.sh: installing ${missing[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# 2. The temporary world, removed on any exit.
T=$(mktemp -d -t nuvixrecv.XXXXXX); chmod 755 "$T"
# Where the served mailbox lives. On a disk mounted with `discard` (this machine's) each message the
# server deletes waits for its blocks to be discarded, behind the client's own flushes.
SERVED=$T/home
if [ $SERVED_IN_MEMORY -eq 1 ] && [ "$(stat -f -c %T /dev/shm 2>/dev/null)" = tmpfs ]; then
  SERVED=$(mktemp -d -p /dev/shm nuvixrecv.XXXXXX); chmod 755 "$SERVED"
fi
PEER=nuvixbench
ADDED_USER=0
cleanup() {
  if [ -s "$T/dovecot/run/master.pid" ]; then
    kill "$(cat "$T/dovecot/run/master.pid")" 2>/dev/null || true
    for _ in $(seq 50); do [ -e "$T/dovecot/run/master.pid" ] || break; sleep 0.1; done
  fi
  [ $ADDED_USER -eq 1 ] && userdel "$PEER" 2>/dev/null || true
  rm -rf "$T" "$SERVED"
}
trap cleanup EXIT
if ! id "$PEER" >/dev/null 2>&1; then
  useradd -r -M -d "$T/home/$PEER" -s /usr/sbin/nologin "$PEER"; ADDED_USER=1
fi
PORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
DU=$(id -u dovecot); DG=$(id -g dovecot)
mkdir -p "$T"/dovecot/{run,state,log} "$T/home/$PEER" "$SERVED/alice" "$T"/{fm,gm,pristine} "$T"/dest/Maildir/{new,cur,tmp}
chmod 755 "$T/home" "$T"/home/* "$SERVED/alice" "$T/dovecot"

echo "run.sh: making $COUNT messages"
python3 "$ROOT/bench/corpus/gen_corpus.py" --out "$T/pristine/Maildir" --count "$COUNT" >/dev/null
chmod -R go+rX "$T/pristine"
BYTES=$(du -sb "$T/pristine/Maildir/new" | cut -f1)
cc -O2 -o "$T/maildir_deliver" "$HERE/maildir_deliver.c"
cc -O2 -pthread -o "$T/pop3_floor" "$HERE/pop3_floor.c"

cat > "$T/dovecot/users" <<EOF2
alice:{PLAIN}secret:$DU:$DG::$SERVED/alice
EOF2
cat > "$T/dovecot/dovecot.conf" <<EOF2
protocols = pop3
listen = 127.0.0.1
base_dir = $T/dovecot/run
state_dir = $T/dovecot/state
log_path = $T/dovecot/log/dovecot.log
info_log_path = $T/dovecot/log/dovecot.log
ssl = no
disable_plaintext_auth = no
auth_mechanisms = plain login cram-md5
auth_username_format = %Ln
mail_location = maildir:~/Maildir
default_internal_user = dovecot
default_internal_group = dovecot
default_login_user = dovenull
first_valid_uid = 1
passdb {
  driver = passwd-file
  args = $T/dovecot/users
}
userdb {
  driver = passwd-file
  args = $T/dovecot/users
}
service pop3-login {
  chroot =
  inet_listener pop3 {
    port = $PORT
  }
}
service anvil {
  chroot =
}
service stats {
  unix_listener stats-writer {
    mode = 0666
  }
}
EOF2

cat > "$T/fm/fetchmailrc" <<EOF2
set no syslog
poll 127.0.0.1 service $PORT protocol pop3 auth password no dns
  user alice there with password secret is $PEER here sslproto ""
  mda "$T/maildir_deliver $T/dest/Maildir"
EOF2
chmod 600 "$T/fm/fetchmailrc"
printf '[retriever]\ntype = SimplePOP3Retriever\nserver = 127.0.0.1\nport = %s\nusername = alice\npassword = secret\n\n[destination]\ntype = Maildir\npath = %s/dest/Maildir/\n\n[options]\nverbose = 0\nread_all = true\ndelete = true\nmessage_log_syslog = false\n' "$PORT" "$T" > "$T/gm/getmailrc"
chown -R "$PEER:$PEER" "$T/fm" "$T/gm" "$T/dest" "$T/home/$PEER"

dovecot -c "$T/dovecot/dovecot.conf"
for _ in $(seq 50); do [ -s "$T/dovecot/run/master.pid" ] && break; sleep 0.1; done

# A fresh copy of the mailbox for each contender, and an empty destination Maildir.
reset() {
  rm -rf "$SERVED/alice/Maildir" "$T"/dest/Maildir/new/* "$T"/dest/Maildir/tmp/*
  cp -a "$T/pristine/Maildir" "$SERVED/alice/Maildir"
  chown -R dovecot:dovecot "$SERVED/alice"
  sync
}
now() { date +%s.%N; }
left() { find "$SERVED/alice/Maildir/new" "$SERVED/alice/Maildir/cur" -type f | wc -l; }
delivered() { find "$T/dest/Maildir/new" -type f | wc -l; }
expect() {  # name got wanted
  [ "$2" -eq "$3" ] || { echo "run.sh: $1 handled $2 of $3 messages" >&2; tail -5 "$T/dovecot/log/dovecot.log" >&2; exit 1; }
}

# 3. The contenders. The floors and the cycle run ROUNDS times, interleaved, so a busy machine
# weighs on them alike; the medians are compared. Each round's figures are printed as they come.
PROTO=; STOREF=; STOREC=; CYCLE=; PEAK=; PEAK0=
for round in $(seq "$ROUNDS"); do
  reset
  read -r _ p n _ < <("$T/pop3_floor" 127.0.0.1 "$PORT" alice secret "$COUNT")
  expect "the protocol floor" "$n" "$COUNT"
  expect "the protocol floor (left on the server)" "$(left)" 0

  # The two store floors in turn, one first in odd rounds, the other in even ones.
  for kind in $( [ $((round % 2)) -eq 1 ] && echo "engine cycle" || echo "cycle engine"); do
    read -r _ t n < <("$BIN" store-floor "$T/pristine/Maildir" "$kind")
    expect "the store floor ($kind)" "$n" "$COUNT"
    if [ "$kind" = engine ]; then s=$t; else sc=$t; fi
  done

  reset
  read -r _ c n k k0 < <($CYCLE_WRAP "$BIN" cycle 127.0.0.1 "$PORT" alice secret)
  expect "the cycle" "$n" "$COUNT"
  expect "the cycle (left on the server)" "$(left)" 0
  PROTO+=$p,; STOREF+=$s,; STOREC+=$sc,; CYCLE+=$c,; PEAK+=$k,; PEAK0+=$k0,
  python3 -c 'import sys; p, s, sc, c, k = map(float, sys.argv[1:6]); print(f"run.sh: round {sys.argv[6]}: protocol floor {p:.2f} s, store floor {sc:.2f} s ({s:.2f} s with the engine'"'"'s checkpoints), cycle {c:.2f} s = {c / max(p, sc):.2f}x the larger floor ({c / max(p, s):.2f}x with the engine'"'"'s), {c / (p + sc):.2f}x the floors added, peak {k / 1024:.1f} MB")' \
    "$p" "$s" "$sc" "$c" "$k" "$round/$ROUNDS"
done

# 4. The report of the floors and the cycle, before the peers: a peer that fails or hangs takes
# nothing of it away.
report() {
SERVED_FROM=$([ "$SERVED" = "$T/home" ] && echo disk || echo memory) \
python3 - "$COUNT" "$BYTES" "$PROTO" "$STOREF" "$STOREC" "$CYCLE" "$PEAK" "$PEAK0" "$@" <<'EOF2'
import os, statistics, sys
count, size = int(sys.argv[1]), int(sys.argv[2])
def runs(arg): return [float(x) for x in arg.split(",") if x]
proto, engine, store, cycle, peak, peak0 = (runs(a) for a in sys.argv[3:9])
peers = [a.split("=", 1) for a in sys.argv[9:]]
def line(label, values, extra=""):
    med = statistics.median(values)
    spread = f"({min(values):.2f}-{max(values):.2f})" if len(values) > 1 else ""
    print(f"  {label:<38}  {med:8.2f} s  {spread:<13}  {extra}")
    return med
print(f"\n{count} messages, {size / 1e6:.1f} MB, POP3 over loopback (dovecot, the mailbox served from "
      f"{os.environ['SERVED_FROM']}); medians of {len(cycle)} rounds")
p = line("protocol floor (pipelined, DELE, QUIT)", proto)
s = line("store floor (blob rows in groups, FULL)", store, "checkpoints on a thread of their own, as the cycle's")
line("  the same, the engine's checkpoints", engine,
     f"{statistics.median(e / st for e, st in zip(engine, store)):.2f}x the store floor")
c = statistics.median(cycle)
# Each round's cycle against the floors of the same round: the machine's load moves them together.
larger = [cy / max(pr, st) for pr, st, cy in zip(proto, store, cycle)]
added = [cy / (pr + st) for pr, st, cy in zip(proto, store, cycle)]
line("cycle (10 active rules, deleting)", cycle,
     f"{statistics.median(larger):.2f}x the larger floor (goal: 1.3x or less), "
     f"{statistics.median(added):.2f}x the floors added (medians of the rounds)")
print(f"  {'cycle / larger floor, each round':<38}  " + "  ".join(f"{r:.2f}x" for r in larger))
print(f"  {'cycle / store floor, each round':<38}  " + "  ".join(f"{cy / st:.2f}x" for st, cy in zip(store, cycle)))
print(f"  {'with the engine' + chr(39) + 's checkpoints':<38}  "
      + "  ".join(f"{cy / max(pr, e):.2f}x" for pr, e, cy in zip(proto, engine, cycle)) + "  (the larger floor)")
print(f"  {'cycle peak memory (ru_maxrss)':<38}  {max(peak) / 1024:8.1f} MB  "
      f"({max(peak0) / 1024:.1f} MB before the cycle began)")
for name, t in peers:
    try:
        line(name + " (one run)", [float(t)], f"{float(t) / c:.1f}x the cycle's time")
    except ValueError:
        print(f"  {name + ' (one run)':<38}  {t}")
EOF2
}
report

# 5. The peers, once each, within a time limit; a failure is reported beside the figures.
PEER_LIMIT=$(( 600 + COUNT / 2 ))
peer() {  # name command...
  local name=$1; shift
  echo "run.sh: $name"
  reset
  local t0 t1 rc=0
  t0=$(now)
  timeout "$PEER_LIMIT" runuser -u "$PEER" -- env HOME="$T/home/$PEER" "$@" >"$T/peer.log" 2>&1 || rc=$?
  t1=$(now)
  local got; got=$(delivered)
  # fetchmail exits with 1 when there was no mail left to fetch at the end: not a failure.
  if { [ $rc -eq 0 ] || { [ "$name" = fetchmail ] && [ $rc -eq 1 ]; }; } && [ "$got" -eq "$COUNT" ]; then
    PEERS_DONE+=("$name=$(echo "$t1 - $t0" | bc -l)")
  else
    local why="exit $rc"; [ $rc -eq 124 ] && why="timed out after ${PEER_LIMIT} s"
    PEERS_DONE+=("$name=failed ($why, $got of $COUNT messages delivered): $(tail -1 "$T/peer.log")")
  fi
  echo "run.sh: ${PEERS_DONE[-1]}"
}
PEERS_DONE=()
if [ $PEERS -eq 1 ]; then
  peer fetchmail fetchmail -s -f "$T/fm/fetchmailrc"
  peer getmail6 getmail --getmaildir "$T/gm" --rcfile getmailrc
  report "${PEERS_DONE[@]}"
fi
