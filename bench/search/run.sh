#!/bin/bash
# Times the mail search on a store of 100,000 messages beside its peers, in one run:
#   nuvix subject   the search window's statement for the subject "*<word>*", rows read as the list reads them
#   nuvix body      the same for the body condition "<word>"
#   notmuch         `notmuch search --output=files subject:<word>` and `body:<word>` on its own index
#   grep            `grep -rli <word>` over the same mail as a Maildir
# Each query runs once to warm the caches, then --rounds times; medians are printed with the hit
# counts and the ratios. The mail is plain text (grep cannot read encoded bodies): the 7bit and
# 8bit plain-text messages of bench/corpus/gen_corpus.py, copied to --count messages, each copy
# with a Message-ID of its own (notmuch would take copies for one message).
#
# usage: bench/search/run.sh [--count N] [--rounds R] [--word W] [--build DIR] [--keep]
#   --build: a build with bench_search (default build-rel: scripts/setup build-rel && cmake --build
#   build-rel --target bench_search); --keep: leave the temporary directory for another look.
# Installs notmuch when it is missing (root or sudo).
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
COUNT=100000
ROUNDS=5
WORD=zephyrine
BUILD=$ROOT/build-rel
KEEP=0
while [ $# -gt 0 ]; do
  case $1 in
    --count) COUNT=$2; shift 2 ;;
    --rounds) ROUNDS=$2; shift 2 ;;
    --word) WORD=$2; shift 2 ;;
    --build) BUILD=$2; shift 2 ;;
    --keep) KEEP=1; shift ;;
    *) echo "usage: $0 [--count N] [--rounds R] [--word W] [--build DIR] [--keep]" >&2; exit 64 ;;
  esac
done
BIN=$BUILD/bin/bench_search
[ -x "$BIN" ] || { echo "run.sh: $BIN is missing; build it with: scripts/setup build-rel && cmake --build build-rel --target bench_search" >&2; exit 1; }

if ! command -v notmuch >/dev/null; then
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo=sudo
  echo "run.sh: installing notmuch"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends notmuch >/dev/null
fi

T=$(mktemp -d -t nuvixsearch.XXXXXX)
[ "$KEEP" -eq 1 ] && echo "run.sh: working in $T" || trap 'rm -rf "$T"' EXIT

# 1. The mail: the plain-text messages of the deterministic corpus, copied.
python3 "$ROOT/bench/corpus/gen_corpus.py" --out "$T/src" --count 2000 >/dev/null
python3 - "$T/src" "$T/mail" "$COUNT" <<'PY'
import os, re, sys
src, out, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
plain = []
for sub in ('new', 'cur'):
    d = os.path.join(src, sub)
    for name in sorted(os.listdir(d)) if os.path.isdir(d) else []:
        with open(os.path.join(d, name), 'rb') as f:
            data = f.read()
        head = data.split(b'\n\n', 1)[0].decode('utf-8', 'replace').lower()
        ct = re.search(r'^content-type:\s*([^;\n]+)', head, re.M)
        cte = re.search(r'^content-transfer-encoding:\s*(\S+)', head, re.M)
        if ct and ct.group(1).strip() == 'text/plain' and (not cte or cte.group(1) in ('7bit', '8bit')):
            plain.append(data)
for sub in ('new', 'cur', 'tmp'):
    os.makedirs(os.path.join(out, sub), exist_ok=True)
mid = re.compile(rb'^(Message-ID:\s*<)', re.M | re.I)
for i in range(count):
    data = mid.sub(lambda m: m.group(1) + b'c%d.' % i, plain[i % len(plain)], count=1)
    with open(os.path.join(out, 'new', '%09d.bench:2,' % i), 'wb') as f:
        f.write(data)
PY
rm -rf "$T/src"
echo "mail: $(ls "$T/mail/new" | wc -l) messages, $(du -sm "$T/mail" | cut -f1) MB"
# 2. Our store, filled the way the mail import fills it.
"$BIN" import "$T/root" "$T/mail"

# 3. notmuch's index of the same Maildir.
export NOTMUCH_CONFIG=$T/notmuch-config
cat > "$NOTMUCH_CONFIG" <<CFG
[database]
path=$T/mail
[new]
tags=
[maildir]
synchronize_flags=false
CFG
start=$(date +%s.%N)
notmuch new --quiet
echo "notmuch index: $(awk -v s="$start" -v e="$(date +%s.%N)" 'BEGIN { printf "%.0f", e - s }') s, $(du -sm "$T/mail/.notmuch" | cut -f1) MB"

# 4. The queries. Peers are timed as whole commands (their start-up included, as a user runs them).
median() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
time_ms() {  # command...: prints the run's milliseconds, keeps its output in $T/out
  local s e
  s=$(date +%s%N); "$@" > "$T/out" 2>/dev/null || true; e=$(date +%s%N)
  echo $(( (e - s) / 1000000 ))
}
peer() {  # name command...: warm-up, then ROUNDS timed runs; prints "name median hits"
  local name=$1; shift
  time_ms "$@" >/dev/null
  local times=()
  for _ in $(seq "$ROUNDS"); do times+=("$(time_ms "$@")"); done
  printf '%s %s %s\n' "$name" "$(printf '%s\n' "${times[@]}" | median)" "$(wc -l < "$T/out")"
}
{
  "$BIN" search "$T/root" "$WORD" "$ROUNDS"
  peer notmuch_subject notmuch search --output=files "subject:$WORD"
  peer notmuch_body notmuch search --output=files "body:$WORD"
  peer grep_all grep -rli "$WORD" "$T/mail/new"
} | tee "$T/results"

awk '
  { ms[$1] = $2; hits[$1] = $3 }
  END {
    printf "\n%-18s %10s %8s\n", "query", "median ms", "hits"
    for (k in ms) printf "%-18s %10s %8s\n", k, ms[k], hits[k]
    printf "\nbody search / notmuch body: %.1fx   body search / grep: %.2fx   subject / notmuch subject: %.1fx\n",
      ms["nuvix_body"] / ms["notmuch_body"], ms["nuvix_body"] / ms["grep_all"], ms["nuvix_subject"] / ms["notmuch_subject"]
  }' "$T/results"
