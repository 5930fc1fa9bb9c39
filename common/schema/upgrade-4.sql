-- Version 4: what the search reads, kept apart from the message sources. Each message's subject,
-- sender address, recipients and copy recipients, and its text, upper-cased once by our upper()
-- when they are written, in two small tables of their own: a search tests its conditions on these
-- copies, never walking past a message's source to the text behind it, and never upper-casing a
-- text again. The header copy also holds the columns of the result list that lie behind the
-- source in a Mail row (folder, HTML and receipt flags, colour). Triggers keep them in step with
-- the Mail rows.
-- MailTextSlice holds the text signatures of whole blocks of message IDs turned around: for each
-- signature bit and block, one bit per message of the block, so that a search reads only the
-- slices of its own trigrams. The storing code moves the signatures of each block no new message
-- can join any more from MailTextSig into slices; a search reads both.
CREATE TABLE MailSearchHeader (
  ID INTEGER PRIMARY KEY,
  Subject TEXT,
  FromAddress TEXT,
  Recipients TEXT,
  CC TEXT,
  ID_Folder INTEGER,
  HasHTML INTEGER,
  ReturnReceipt INTEGER,
  Color INTEGER
);
CREATE TABLE MailSearchBody (
  ID INTEGER PRIMARY KEY,
  FilterMsg TEXT
);
CREATE TABLE MailTextSlice (
  Bit INTEGER NOT NULL,
  Block INTEGER NOT NULL,
  Ids BLOB NOT NULL,
  PRIMARY KEY (Bit, Block)
) WITHOUT ROWID;
-- The signatures are made from the upper-cased copy, so each text is upper-cased once.
DROP TRIGGER Mail_Sig_Insert;
DROP TRIGGER Mail_Sig_Update;
CREATE TRIGGER Mail_Search_Insert AFTER INSERT ON Mail BEGIN
  INSERT OR REPLACE INTO MailSearchHeader (ID, Subject, FromAddress, Recipients, CC, ID_Folder, HasHTML,
                                           ReturnReceipt, Color)
    VALUES (new.ID, upper(new.Subject), upper(new.FromAddress), upper(new.Recipients), upper(new.CC), new.ID_Folder,
            new.HasHTML, new.ReturnReceipt, new.Color);
  INSERT OR REPLACE INTO MailSearchBody (ID, FilterMsg) VALUES (new.ID, upper(new.FilterMsg));
  INSERT OR REPLACE INTO MailTextSig (ID, Sig)
    SELECT ID, upper_text_signature(FilterMsg) FROM MailSearchBody WHERE ID = new.ID;
END;
CREATE TRIGGER Mail_Search_Header_Update AFTER UPDATE OF Subject, FromAddress, Recipients, CC ON Mail BEGIN
  UPDATE MailSearchHeader SET Subject = upper(new.Subject), FromAddress = upper(new.FromAddress),
                              Recipients = upper(new.Recipients), CC = upper(new.CC) WHERE ID = new.ID;
END;
CREATE TRIGGER Mail_Search_List_Update AFTER UPDATE OF ID_Folder, HasHTML, ReturnReceipt, Color ON Mail BEGIN
  UPDATE MailSearchHeader SET ID_Folder = new.ID_Folder, HasHTML = new.HasHTML, ReturnReceipt = new.ReturnReceipt,
                              Color = new.Color WHERE ID = new.ID;
END;
CREATE TRIGGER Mail_Search_Body_Update AFTER UPDATE OF FilterMsg ON Mail BEGIN
  INSERT OR REPLACE INTO MailSearchBody (ID, FilterMsg) VALUES (new.ID, upper(new.FilterMsg));
  INSERT OR REPLACE INTO MailTextSig (ID, Sig)
    SELECT ID, upper_text_signature(FilterMsg) FROM MailSearchBody WHERE ID = new.ID;
END;
CREATE TRIGGER Mail_Search_Delete AFTER DELETE ON Mail BEGIN
  DELETE FROM MailSearchHeader WHERE ID = old.ID;
  DELETE FROM MailSearchBody WHERE ID = old.ID;
END;
INSERT INTO MailSearchHeader (ID, Subject, FromAddress, Recipients, CC, ID_Folder, HasHTML, ReturnReceipt, Color)
  SELECT ID, upper(Subject), upper(FromAddress), upper(Recipients), upper(CC), ID_Folder, HasHTML, ReturnReceipt, Color
  FROM Mail;
INSERT INTO MailSearchBody (ID, FilterMsg) SELECT ID, upper(FilterMsg) FROM Mail;

PRAGMA user_version=4;
