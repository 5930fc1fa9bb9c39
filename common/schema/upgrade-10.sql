-- Version 10: each signature row carries a stamp drawn anew whenever the row is written, that is
-- whenever its message's text is stored or changed. The code that turns a block's signatures
-- reads the block without the write lock and writes the turn later; the stamps tell it whether any
-- text of the block changed meanwhile without reading every text again. Rows written before stay
-- without a stamp until their text changes.
ALTER TABLE MailTextSig ADD COLUMN Stamp INTEGER;
DROP TRIGGER Mail_Search_Insert;
DROP TRIGGER Mail_Search_Body_Update;
CREATE TRIGGER Mail_Search_Insert AFTER INSERT ON Mail BEGIN
  INSERT OR REPLACE INTO MailSearchHeader (ID, Subject, FromAddress, Recipients, CC, ID_Folder, HasHTML,
                                           ReturnReceipt, Color, ListFrom, ListSubject, ReceiveDate, CreateDate,
                                           DeleteDate, ReadDate, Attachements, Priority)
    VALUES (new.ID, upper(new.Subject), upper(new.FromAddress), upper(new.Recipients), upper(new.CC), new.ID_Folder,
            new.HasHTML, new.ReturnReceipt, new.Color, new."From", new.Subject, new.ReceiveDate, new.CreateDate,
            new.DeleteDate, new.ReadDate, new.Attachements, new.Priority);
  INSERT OR REPLACE INTO MailSearchBody (ID, FilterMsg) VALUES (new.ID, pack_text(upper(new.FilterMsg)));
  INSERT OR REPLACE INTO MailTextSig (ID, Sig, Stamp)
    SELECT ID, upper_text_signature(copy_text(FilterMsg)), random() FROM MailSearchBody WHERE ID = new.ID;
END;
CREATE TRIGGER Mail_Search_Body_Update AFTER UPDATE OF FilterMsg ON Mail BEGIN
  INSERT OR REPLACE INTO MailSearchBody (ID, FilterMsg) VALUES (new.ID, pack_text(upper(new.FilterMsg)));
  INSERT OR REPLACE INTO MailTextSig (ID, Sig, Stamp)
    SELECT ID, upper_text_signature(copy_text(FilterMsg)), random() FROM MailSearchBody WHERE ID = new.ID;
END;

PRAGMA user_version=10;
