-- Version 5: every contact's address upper-cased by our upper(), indexed and kept in step with
-- the address book by triggers. A rule that asks whether the sender is a known contact looks the
-- sender's upper-cased address up here, instead of upper-casing the whole address book for each
-- message it runs on. Contacts without an address have no row.
CREATE TABLE ContactSearchAddress (
  RecordID INTEGER PRIMARY KEY,
  EMail TEXT NOT NULL
);
CREATE INDEX ContactSearchAddress_EMail ON ContactSearchAddress(EMail);
CREATE TRIGGER Contacts_Search_Insert AFTER INSERT ON Contacts WHEN new.EMail IS NOT NULL BEGIN
  INSERT OR REPLACE INTO ContactSearchAddress (RecordID, EMail) VALUES (new.RecordID, upper(new.EMail));
END;
CREATE TRIGGER Contacts_Search_Update AFTER UPDATE OF RecordID, EMail ON Contacts BEGIN
  DELETE FROM ContactSearchAddress WHERE RecordID = old.RecordID;
  INSERT OR REPLACE INTO ContactSearchAddress (RecordID, EMail)
    SELECT new.RecordID, upper(new.EMail) WHERE new.EMail IS NOT NULL;
END;
CREATE TRIGGER Contacts_Search_Delete AFTER DELETE ON Contacts BEGIN
  DELETE FROM ContactSearchAddress WHERE RecordID = old.RecordID;
END;
INSERT INTO ContactSearchAddress (RecordID, EMail) SELECT RecordID, upper(EMail) FROM Contacts WHERE EMail IS NOT NULL;

PRAGMA user_version=5;
