#include "uMailImport.h"

#include "EmailObject.h"
#include "FileNames.h"
#include "MailComponent.h"
#include "StrMan.h"
#include "store/DayNumbers.h"
#include "store/FolderRows.h"
#include "uDataUtilities.h"
#include "uGeneralUtils.h"

int TMailImporter::GetFolderIdByName(const QString& name) const { return FolderRows::FolderIdByNameOrNew(name); }

void TMailImporter::Store(int folderId, EmailObject& email) const {
    const TMailRecord record = TakeMailRecord(email);
    const QString uidl = email.uidl();
    // Straight into the folder, no rules; a message whose UIDL any account or import recorded is
    // left out, and the UIDL it has is recorded with no user name.
    m_store.StoreReceivedBatch({{&record, uidl.isEmpty() ? QString() : uidl}},
                               {nullptr, folderId, TUidlScope::AnyUser, QString()});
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
    if (folderId != -1)
        Store(folderId, *email);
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
            Store(folderId, *email);
    }
}
