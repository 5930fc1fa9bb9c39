#!/bin/bash
# Times the mail search on a store of 100,000 messages (or --count) beside its peers, warm against
# warm, in one run. Each contender answers every query inside one process of its own, once to warm
# the caches and then --rounds times:
#   nuvix     the search window's statement (subject "*TEXT*", or the body line TEXT): the IDs of
#             the found messages and the values of the first block of rows, which is what the
#             result list reads before it shows (bench_search); "all rows" beside it reads every
#             row's values, as the list does before it sorts by a column
#   fts5      SQLite FTS5 with the trigram tokenizer over the same subjects and message texts:
#             the IDs of the matching messages (bench_search)
#   notmuch   its index of the same mail as a Maildir: the file of every matching message
#             (notmuch_queries.py, through the notmuch2 module)
# The queries: a rare word in the subjects and in the bodies, a word in a tenth of the bodies, a
# phrase, a word with an umlaut, a word in nearly every body and a word of two letters (--query
# replaces them). Each is chosen so that the contenders' rules (substrings for Nuvix and FTS5,
# words for notmuch) find the same messages; the hit counts are checked equal. Medians are printed
# with each peer's time beside Nuvix's and the ratio, Nuvix's time per 1,000 hits and its page
# faults a search. Then each query is run as the first search of a process of its own (--rounds
# processes a query, the queries in turn), and again in the same process: the first search against
# the later ones.
# The mail is plain text: the 7bit and 8bit plain-text messages of bench/corpus/gen_corpus.py,
# copied to --count messages, each copy with a Message-ID of its own (notmuch would take copies for
# one message).
#
# usage: bench/search/run.sh [--count N] [--rounds R] [--query subject:TEXT|body:TEXT ...]
#                            [--build DIR] [--keep DIR] [--no-notmuch]
#   --build: a build with bench_search (default build-rel: scripts/setup build-rel && cmake --build
#   build-rel --target bench_search); --keep DIR: make (or reuse) the mail, the store and the
#   indexes in DIR and leave them there for another run; --no-notmuch: FTS5 alone beside Nuvix
#   (notmuch's index of a million messages takes hours).
# Installs notmuch and its Python module when they are missing (root or sudo).
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
COUNT=100000
ROUNDS=5
BUILD=$ROOT/build-rel
KEEP=
NOTMUCH=1
QUERIES=()
while [ $# -gt 0 ]; do
  case $1 in
    --count) COUNT=$2; shift 2 ;;
    --rounds) ROUNDS=$2; shift 2 ;;
    --query) QUERIES+=("$2"); shift 2 ;;
    --build) BUILD=$2; shift 2 ;;
    --keep) KEEP=$2; shift 2 ;;
    --no-notmuch) NOTMUCH=0; shift ;;
    *) echo "usage: $0 [--count N] [--rounds R] [--query subject:TEXT|body:TEXT ...] [--build DIR] [--keep DIR] [--no-notmuch]" >&2; exit 64 ;;
  esac
done
[ ${#QUERIES[@]} -gt 0 ] || QUERIES=("subject:zephyrine" "body:zephyrine" "body:invoice" "body:urgent reply needed"
                                      "body:übersicht" "body:meeting" "body:my")
BIN=$BUILD/bin/bench_search
[ -x "$BIN" ] || { echo "run.sh: $BIN is missing; build it with: scripts/setup build-rel && cmake --build build-rel --target bench_search" >&2; exit 1; }

# The notmuch2 module is Debian's: it is run with Debian's own Python, whatever python3 comes first.
if [ $NOTMUCH -eq 1 ] && { ! command -v notmuch >/dev/null || ! /usr/bin/python3 -c 'import notmuch2' 2>/dev/null; }; then
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo=sudo
  echo "run.sh: installing notmuch"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends notmuch python3-notmuch2 >/dev/null
fi

if [ -n "$KEEP" ]; then
  mkdir -p "$KEEP"; T=$(cd "$KEEP" && pwd); echo "run.sh: working in $T"
else
  T=$(mktemp -d -t nuvixsearch.XXXXXX); trap 'rm -rf "$T"' EXIT
fi

# 1. The mail: the plain-text messages of the deterministic corpus, copied. A kept directory whose
# store and indexes were made for this count needs it no more (it may be removed to save space).
made() { [ "$(cat "$T/count" 2>/dev/null)" = "$COUNT" ] && [ -d "$T/root" ] && [ -f "$T/fts5.db" ] &&
         { [ $NOTMUCH -eq 0 ] || [ -f "$T/notmuch-config" ]; }; }
if ! made && { [ ! -d "$T/mail/new" ] || [ "$(ls "$T/mail/new" | wc -l)" -ne "$COUNT" ]; }; then
rm -rf "$T/mail" "$T/root" "$T/fts5.db" "$T/notmuch-config" "$T/count"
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
fi
[ ! -d "$T/mail/new" ] || echo "mail: $(ls "$T/mail/new" | wc -l) messages, $(du -sm "$T/mail/new" | cut -f1) MB"
# 2. Our store, filled the way the mail import fills it, and the FTS5 peer's index of its texts.
if [ -d "$T/root" ]; then "$BIN" setup "$T/root"; else "$BIN" import "$T/root" "$T/mail"; fi
[ -f "$T/fts5.db" ] || "$BIN" fts5 "$T/root" "$T/fts5.db"
echo "$COUNT" > "$T/count"

# 3. notmuch's index of the same Maildir.
export NOTMUCH_CONFIG=$T/notmuch-config
if [ $NOTMUCH -eq 1 ] && [ ! -f "$NOTMUCH_CONFIG" ]; then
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
fi

# 4. The queries, warm, each contender in a process of its own.
echo "run.sh: load average $(cut -d' ' -f1-3 /proc/loadavg)"
{
  "$BIN" search "$T/root" "$T/fts5.db" "$ROUNDS" "${QUERIES[@]}"
  [ $NOTMUCH -eq 0 ] || /usr/bin/python3 "$HERE/notmuch_queries.py" "$ROUNDS" "${QUERIES[@]}"
} | tee "$T/results"
echo "run.sh: load average $(cut -d' ' -f1-3 /proc/loadavg)"
# 5. Each query as the first search of a process, the queries in turn.
for round in $(seq "$ROUNDS"); do
  for q in "${QUERIES[@]}"; do "$BIN" first "$T/root" "$ROUNDS" "$q"; done
done | tee "$T/first"
echo "run.sh: load average $(cut -d' ' -f1-3 /proc/loadavg)"

python3 - "$T/results" "$T/first" "${QUERIES[@]}" <<'PY'
import statistics, sys
results, first, queries = {}, {}, sys.argv[3:]
peak = 0
for line in open(sys.argv[1], encoding="utf-8"):
    who, rest = line.rstrip("\n").split(" ", 1)
    if who == "peak":
        peak = int(rest)
        continue
    if who == "nuvix-first":
        label, f_ms, f_faults = rest.rsplit(" ", 2)
        results[(who, label)] = (float(f_ms), 0, int(f_faults))
        continue
    fields = rest.rsplit(" ", 5) if who != "notmuch" else rest.rsplit(" ", 4)
    results[(who, fields[0])] = (float(fields[1]), int(fields[2]), int(fields[5]) if len(fields) > 5 else None)
for line in open(sys.argv[2], encoding="utf-8"):
    label, f_ms, later_ms, hits, f_faults, later_faults, f_peak = line.rstrip("\n")[len("first "):].rsplit(" ", 6)
    first.setdefault(label, []).append((float(f_ms), float(later_ms), int(f_faults), int(later_faults), int(f_peak)))
peers = ["fts5"] + (["notmuch"] if any(who == "notmuch" for who, _ in results) else [])
print("\nmedian ms (hits); ratio = Nuvix / peer; faults = page faults a search")
print("%-28s %18s %8s %7s %9s %26s" % ("query", "nuvix", "ms/1000", "faults", "all rows", "fts5 trigram")
      + (" %26s" % "notmuch" if "notmuch" in peers else ""))
mismatch = False
for q in queries:
    ms, hits, faults = results[("nuvix", q)]
    cells = ["%10.1f (%d)" % (ms, hits), "%8.2f" % (1000 * ms / hits if hits else 0), "%7d" % faults,
             "%9.1f" % results[("nuvix-all", q)][0]]
    for peer in peers:
        pms, phits, _ = results[(peer, q)]
        same = "" if phits == hits else " HITS DIFFER"
        mismatch |= phits != hits
        cells.append("%8.1f (%d) %6.1fx%s" % (pms, phits, ms / pms if pms else float("inf"), same))
    print(("%-28s %18s %8s %7s %9s" + " %26s" * len(peers)) % (q, *cells))
print("peak memory of the searching process: %.1f MB" % (peak / 1024))
print("\nthe first run of each query, after the queries before it in the same process")
print("%-28s %10s %10s %8s %12s" % ("query", "first ms", "later ms", "ratio", "first faults"))
for q in queries:
    f_ms, _, f_faults = results[("nuvix-first", q)]
    ms = results[("nuvix", q)][0]
    print("%-28s %10.1f %10.1f %7.2fx %12d" % (q, f_ms, ms, f_ms / ms, f_faults))
print("\nthe first search of a process (the store newly mapped) against the later ones in it (medians of %d processes a query)" % len(next(iter(first.values()), [])))
print("%-28s %10s %10s %8s %12s %12s %10s" % ("query", "first ms", "later ms", "ratio", "first faults", "later faults", "peak MB"))
for q in queries:
    runs = first.get(q, [])
    if not runs:
        continue
    print("%-28s %10.1f %10.1f %7.2fx %12d %12d %10.1f" % (
        q, statistics.median(r[0] for r in runs), statistics.median(r[1] for r in runs),
        statistics.median(r[0] / r[1] for r in runs), statistics.median(r[2] for r in runs),
        statistics.median(r[3] for r in runs), max(r[4] for r in runs) / 1024))
if mismatch:
    print("\nrun.sh: a peer's hit count differs from Nuvix's", file=sys.stderr)
    sys.exit(1)
PY
