-- Version 8: the UIDLs already received kept by user and UIDL alone. Every look-up asks whether a
-- user's UIDL is known, and nothing reads a UIDL row by a number of its own: one table keyed by
-- both, instead of a table with an index beside it, writes one page less for each message stored.
-- A UIDL known twice is kept once.
CREATE TABLE UIDL_Seen (
  UserName TEXT NOT NULL,
  UIDL TEXT NOT NULL,
  PRIMARY KEY (UserName, UIDL)
) WITHOUT ROWID;
INSERT OR IGNORE INTO UIDL_Seen (UserName, UIDL)
  SELECT coalesce(UserName, ''), UIDL FROM UID WHERE UIDL IS NOT NULL;
DROP TABLE UID;
ALTER TABLE UIDL_Seen RENAME TO UID;

PRAGMA user_version=8;
