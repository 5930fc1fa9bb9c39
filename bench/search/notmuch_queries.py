#!/usr/bin/env python3
"""Times queries on a notmuch index warm, inside one process, as bench_search times its own.

    notmuch_queries.py ROUNDS QUERY...     (NOTMUCH_CONFIG names the index's configuration)

A query is subject:TEXT or body:TEXT; TEXT with blanks is searched as a phrase. Each query runs
once to warm the caches, then ROUNDS times; its answer is the file of every matching message.
Prints per query "notmuch <query> <median ms> <hits> <lowest ms> <highest ms>".
"""
import statistics
import sys
import time

import notmuch2


def main():
    rounds = max(1, int(sys.argv[1]))
    db = notmuch2.Database(mode=notmuch2.Database.MODE.READ_ONLY)
    for spec in sys.argv[2:]:
        field, text = spec.split(":", 1)
        query = '%s:"%s"' % (field, text.replace('"', '""'))
        times, hits = [], None
        for round_ in range(rounds + 1):
            start = time.perf_counter()
            files = [str(m.path) for m in db.messages(query)]
            ms = (time.perf_counter() - start) * 1000
            if round_ == 0:
                hits = len(files)
            else:
                times.append(ms)
        print("notmuch %s %.2f %d %.2f %.2f" % (spec, statistics.median(times), hits, min(times), max(times)),
              flush=True)
    db.close()


if __name__ == "__main__":
    sys.exit(main())
