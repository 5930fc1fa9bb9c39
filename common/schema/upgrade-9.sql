-- Version 9: the upper-cased copy of a message text kept packed (pack_text, read through
-- copy_text). The text is stored twice, as it is and as this copy; packed, the copy takes about
-- 60% of its bytes, and a message's transaction writes accordingly less. Copies made before stay
-- text, which copy_text reads as it is.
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
  INSERT OR REPLACE INTO MailTextSig (ID, Sig)
    SELECT ID, upper_text_signature(copy_text(FilterMsg)) FROM MailSearchBody WHERE ID = new.ID;
END;
CREATE TRIGGER Mail_Search_Body_Update AFTER UPDATE OF FilterMsg ON Mail BEGIN
  INSERT OR REPLACE INTO MailSearchBody (ID, FilterMsg) VALUES (new.ID, pack_text(upper(new.FilterMsg)));
  INSERT OR REPLACE INTO MailTextSig (ID, Sig)
    SELECT ID, upper_text_signature(copy_text(FilterMsg)) FROM MailSearchBody WHERE ID = new.ID;
END;

PRAGMA user_version=9;
