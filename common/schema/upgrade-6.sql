-- Version 6: the search's result list read from the header copy alone, and the words of each
-- full block. The header copy also keeps every other column the list shows (the sender and the
-- subject as they stand, the dates, the attachment count and the priority), so that a search never
-- looks a Mail row up: those rows hold the message sources and are slow to reach one by one.
ALTER TABLE MailSearchHeader ADD COLUMN ListFrom TEXT;
ALTER TABLE MailSearchHeader ADD COLUMN ListSubject TEXT;
ALTER TABLE MailSearchHeader ADD COLUMN ReceiveDate REAL;
ALTER TABLE MailSearchHeader ADD COLUMN CreateDate REAL;
ALTER TABLE MailSearchHeader ADD COLUMN DeleteDate REAL;
ALTER TABLE MailSearchHeader ADD COLUMN ReadDate REAL;
ALTER TABLE MailSearchHeader ADD COLUMN Attachements INTEGER;
ALTER TABLE MailSearchHeader ADD COLUMN Priority INTEGER;
DROP TRIGGER Mail_Search_Insert;
DROP TRIGGER Mail_Search_Header_Update;
DROP TRIGGER Mail_Search_List_Update;
CREATE TRIGGER Mail_Search_Insert AFTER INSERT ON Mail BEGIN
  INSERT OR REPLACE INTO MailSearchHeader (ID, Subject, FromAddress, Recipients, CC, ID_Folder, HasHTML,
                                           ReturnReceipt, Color, ListFrom, ListSubject, ReceiveDate, CreateDate,
                                           DeleteDate, ReadDate, Attachements, Priority)
    VALUES (new.ID, upper(new.Subject), upper(new.FromAddress), upper(new.Recipients), upper(new.CC), new.ID_Folder,
            new.HasHTML, new.ReturnReceipt, new.Color, new."From", new.Subject, new.ReceiveDate, new.CreateDate,
            new.DeleteDate, new.ReadDate, new.Attachements, new.Priority);
  INSERT OR REPLACE INTO MailSearchBody (ID, FilterMsg) VALUES (new.ID, upper(new.FilterMsg));
  INSERT OR REPLACE INTO MailTextSig (ID, Sig)
    SELECT ID, upper_text_signature(FilterMsg) FROM MailSearchBody WHERE ID = new.ID;
END;
CREATE TRIGGER Mail_Search_Header_Update AFTER UPDATE OF Subject, FromAddress, Recipients, CC ON Mail BEGIN
  UPDATE MailSearchHeader SET Subject = upper(new.Subject), FromAddress = upper(new.FromAddress),
                              Recipients = upper(new.Recipients), CC = upper(new.CC), ListSubject = new.Subject
    WHERE ID = new.ID;
END;
CREATE TRIGGER Mail_Search_List_Update AFTER UPDATE OF ID_Folder, HasHTML, ReturnReceipt, Color, "From", ReceiveDate,
                                                       CreateDate, DeleteDate, ReadDate, Attachements, Priority ON Mail BEGIN
  UPDATE MailSearchHeader SET ID_Folder = new.ID_Folder, HasHTML = new.HasHTML, ReturnReceipt = new.ReturnReceipt,
                              Color = new.Color, ListFrom = new."From", ReceiveDate = new.ReceiveDate,
                              CreateDate = new.CreateDate, DeleteDate = new.DeleteDate, ReadDate = new.ReadDate,
                              Attachements = new.Attachements, Priority = new.Priority
    WHERE ID = new.ID;
END;
UPDATE MailSearchHeader SET (ListFrom, ListSubject, ReceiveDate, CreateDate, DeleteDate, ReadDate, Attachements, Priority) =
  (SELECT "From", Subject, ReceiveDate, CreateDate, DeleteDate, ReadDate, Attachements, Priority FROM Mail
   WHERE Mail.ID = MailSearchHeader.ID);

-- The words of each full block of message IDs, so that a body search for a piece
-- without spaces or signs answers from them without reading a text. MailTextWords holds a block's
-- distinct words (runs of letters, digits and characters beyond ASCII of the upper-cased texts),
-- each ended by a line feed, in the order of their numbers; MailTextWordIds holds, for 64 words a
-- row (Chunk = Block * 1048576 + word number / 64), the messages of the block that hold each word.
-- The storing code writes both when it turns a block's signatures into slices, and again when a
-- message of a turned block changed; a search tests the messages still in MailTextSig itself.
CREATE TABLE MailTextWords (
  Block INTEGER PRIMARY KEY,
  Words BLOB NOT NULL
);
CREATE TABLE MailTextWordIds (
  Chunk INTEGER PRIMARY KEY,
  Ids BLOB NOT NULL
);

PRAGMA user_version=6;
