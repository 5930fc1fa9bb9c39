#include "uMailImport.h"

#include "EmailObject.h"
#include "FileNames.h"
#include "MailComponent.h"
#include "StrMan.h"
#include "store/DayNumbers.h"
#include "store/MailStore.h"
#include "uDataUtilities.h"
#include "uGeneralUtils.h"

bool TMailImporter::IsUidlNew(const QString& uidl) const {
    return !SelectFirstValue(QStringLiteral("select 1 from UID where UIDL=? limit 1"), {uidl}).has_value();
}

int TMailImporter::GetFolderIdByName(const QString& name) const {
    std::optional<QSqlDatabase> db = MailDatabase();
    if (!db)
        return -1;
    QString upper = name;
    StringManager.UpperCaseText(upper);
    // Immediate: two importers must not both make the folder.
    MailStore::Transaction transaction(*db);
    QSqlQuery q = MailStore::run(*db, QStringLiteral("select ID from Folder where upper(NAME)=? order by ID"), {upper});
    if (q.next()) {
        const int id = q.value(0).toInt();
        q.finish();
        transaction.commit();
        return id;
    }
    q.finish();
    const qint64 id = MailStore::run(*db, QStringLiteral("insert into Folder (ID_PARENT, NAME, FOLDER_TYPE) values (?,?,?)"),
                                     {1, name, int(folUser)})
                          .lastInsertId()
                          .toLongLong();
    transaction.commit();
    return int(id);
}

TImportedMail TMailImporter::Describe(const EmailObject& email) {
    TImportedMail m;
    m.From = email.from();
    m.To = email.numTo() > 0 ? email.toAddr(0) : email.header(QStringLiteral("To"));
    const QDateTime date = email.date();
    m.Date = date.isValid() ? DateToText(DateTimeToDays(date)) : QString();
    m.Subject = email.subject();
    return m;
}

TImportedMail TMailImporter::ImportEmlFile(const QString& path, const QString& folderName) const {
    // The folder comes first, so it exists even when every message turns out to be known.
    const int folderId = GetFolderIdByName(folderName);
    std::unique_ptr<EmailObject> email = LoadEmailFile(path);
    const TImportedMail texts = Describe(*email);
    const QString uidl = email->uidl();
    if (folderId != -1 && IsUidlNew(uidl))
        m_store.StoreMail(folderId, *email, QString(), uidl.isEmpty() ? QString() : uidl);
    return texts;
}

std::unique_ptr<EmailObject> OutlookItemToEmail(const OutlookMailItem& item) {
    std::unique_ptr<EmailObject> email = NewEmail();
    email->setSubject(item.subject);
    if (!item.senderName.isEmpty())
        email->setFromName(item.senderName);
    if (!item.senderAddress.isEmpty())
        email->setFromAddress(item.senderAddress);
    email->addToText(item.to);
    email->addCcText(item.cc);
    email->addBccText(item.bcc);
    if (!item.body.isEmpty())
        email->setPlainTextBody(item.body);
    if (!item.htmlBody.isEmpty())
        email->setHtmlBody(item.htmlBody);
    if (item.sentDate && item.sentDate->isValid())
        email->setDate(*item.sentDate);
    for (const OutlookAttachment& a : item.attachments) {
        if (a.data.isEmpty())
            continue;  // nothing to keep
        const QString name = MailFileNames::cutAtSeparators(a.fileName).trimmed();
        email->addDataAttachment(name.isEmpty() ? MailFileNames::namelessAttachmentName(a.mimeType) : name, a.data);
    }
    return email;
}

void TMailImporter::ImportOutlookFolder(IOutlookSource& outlook, const QString& folderName,
                                        const TImportProgress& progress, int outlookFolderType) const {
    // The count is read again before each item, as the folder may change meanwhile.
    for (int i = 1; i <= outlook.ItemCount(outlookFolderType); ++i) {
        std::unique_ptr<EmailObject> email = OutlookItemToEmail(outlook.MailItem(outlookFolderType, i));
        if (progress)
            progress(Describe(*email), i);
        const int folderId = GetFolderIdByName(folderName);
        if (folderId != -1)
            m_store.StoreMail(folderId, *email);
    }
}
