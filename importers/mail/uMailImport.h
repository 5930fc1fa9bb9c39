#pragma once
// The mail import's store operations: finding (or making) the target folder by name, and
// importing one message file, one Outlook Express folder or one Outlook folder through the
// store's writer of received mail, which stores each message with its attachment rows under a
// new store-unique UID, without rules, leaving out a message whose UIDL is recorded already.
#include "OutlookSource.h"
#include "store/ReceivedMailStore.h"
#include "uoexpress.h"

#include <QString>
#include <functional>

class EmailObject;

// What the progress labels show of one message.
struct TImportedMail {
    QString From;
    QString Date;
    QString To;
    QString Subject;
};

// Called after each Outlook item with its texts and its position in its folder.
using TImportProgress = std::function<void(const TImportedMail& mail, int index)>;

class TMailImporter {
public:
    explicit TMailImporter(const TReceivedMailStore& store) : m_store(store) {}

    // The first folder whose name equals `name` ignoring case (beyond ASCII too); a new top-level
    // user folder of that name when there is none. -1 when there is no store.
    int GetFolderIdByName(const QString& name) const;
    // Stores the message file in the named folder unless its UIDL was imported before; records
    // a UIDL it has. The texts of the message, stored or not.
    TImportedMail ImportEmlFile(const QString& path, const QString& folderName) const;
    // Imports every item of an Outlook default folder into the named folder.
    void ImportOutlookFolder(IOutlookSource& outlook, const QString& folderName, const TImportProgress& progress,
                             int outlookFolderType) const;

    // The texts the progress labels show for an e-mail object.
    static TImportedMail Describe(const EmailObject& email);

private:
    // Stores the message in the folder with its attachment rows, unless its UIDL is known.
    void Store(int folderId, EmailObject& email) const;
    const TReceivedMailStore& m_store;
};

// The e-mail object an Outlook item becomes: subject, sender, the recipients' display texts,
// both bodies, the sent date and the attached files (added from memory). An attached file without
// bytes is left out; one without a name is named by its type, as nameless attachments are.
std::unique_ptr<EmailObject> OutlookItemToEmail(const OutlookMailItem& item);
