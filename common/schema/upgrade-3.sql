-- Version 3: a signature of each message's text (its trigrams, hashed into a fixed set of bits),
-- kept in a small table of its own, so that a body search reads only the messages whose
-- signature holds every trigram of the words sought. Triggers keep it in step with the Mail rows;
-- text_signature() is registered on every connection of ours.
CREATE TABLE MailTextSig (
  ID INTEGER PRIMARY KEY,
  Sig BLOB NOT NULL
);
CREATE TRIGGER Mail_Sig_Insert AFTER INSERT ON Mail BEGIN
  INSERT OR REPLACE INTO MailTextSig (ID, Sig) VALUES (new.ID, text_signature(new.FilterMsg));
END;
CREATE TRIGGER Mail_Sig_Update AFTER UPDATE OF FilterMsg ON Mail BEGIN
  INSERT OR REPLACE INTO MailTextSig (ID, Sig) VALUES (new.ID, text_signature(new.FilterMsg));
END;
CREATE TRIGGER Mail_Sig_Delete AFTER DELETE ON Mail BEGIN
  DELETE FROM MailTextSig WHERE ID = old.ID;
END;
INSERT INTO MailTextSig (ID, Sig) SELECT ID, text_signature(FilterMsg) FROM Mail;

PRAGMA user_version=3;
