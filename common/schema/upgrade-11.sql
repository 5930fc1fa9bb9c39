-- Version 11: the words of the subjects of each full block, kept as those of the texts are
-- (MailTextWords, version 6), so that a search of the subjects reads only the header copies of the
-- messages whose subject holds the longest run of letters and digits of what it looks for,
-- instead of every subject of the store. The storing code writes them when it turns a block, and
-- again when a message of a turned block changed. A subject changed after its block was turned
-- gets the message a signature row again (with a new stamp, as a changed text does): the search
-- tests such a message by itself, and the next turn of its block writes the block's words anew.
CREATE TABLE MailSubjectWords (
  Block INTEGER PRIMARY KEY,
  Words BLOB NOT NULL
);
CREATE TABLE MailSubjectWordIds (
  Chunk INTEGER PRIMARY KEY,
  Ids BLOB NOT NULL
);
CREATE TRIGGER Mail_Search_Subject_Update AFTER UPDATE OF Subject ON Mail WHEN new.Subject IS NOT old.Subject BEGIN
  INSERT OR REPLACE INTO MailTextSig (ID, Sig, Stamp)
    SELECT ID, upper_text_signature(copy_text(FilterMsg)), random() FROM MailSearchBody WHERE ID = new.ID;
END;

PRAGMA user_version=11;
