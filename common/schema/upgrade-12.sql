-- Version 12: a program of an older version that still has the store open turns blocks and writes
-- the words of their texts, not those of their subjects (version 11): writing the words of a
-- block's texts drops those of its subjects, so that none are left older than the subjects. Ours
-- writes them right after, and for a block an older program turned, at its next turn.
CREATE TRIGGER MailTextWords_Insert AFTER INSERT ON MailTextWords BEGIN
  DELETE FROM MailSubjectWords WHERE Block = new.Block;
  DELETE FROM MailSubjectWordIds WHERE Chunk >= new.Block * 1048576 AND Chunk < (new.Block + 1) * 1048576;
END;
CREATE TRIGGER MailTextWords_Delete AFTER DELETE ON MailTextWords BEGIN
  DELETE FROM MailSubjectWords WHERE Block = old.Block;
  DELETE FROM MailSubjectWordIds WHERE Chunk >= old.Block * 1048576 AND Chunk < (old.Block + 1) * 1048576;
END;

PRAGMA user_version=12;
