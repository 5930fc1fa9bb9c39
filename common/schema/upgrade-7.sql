-- Version 7: the slices kept by block first. A search reads, block by block, the slices of its own
-- bits; keyed by block, one block's slices lie together, and turning a full block writes its
-- slices at the end of the table instead of into every bit's run.
CREATE TABLE MailTextSliceByBlock (
  Block INTEGER NOT NULL,
  Bit INTEGER NOT NULL,
  Ids BLOB NOT NULL,
  PRIMARY KEY (Block, Bit)
) WITHOUT ROWID;
INSERT INTO MailTextSliceByBlock (Block, Bit, Ids) SELECT Block, Bit, Ids FROM MailTextSlice ORDER BY Block, Bit;
DROP TABLE MailTextSlice;
ALTER TABLE MailTextSliceByBlock RENAME TO MailTextSlice;

PRAGMA user_version=7;
