#pragma once
// The mail data module: the editor's access to the mail store (sending accounts, themes, the
// address-completion table, recipients, storing composed messages), plus routines that need no
// instance of it and that other programs use too. Store code: no widgets.
#include "uMailAttachement.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class EmailObject;

// One mood of the themes menu and the themes filed under it.
struct TThemeMenuItem {
    int id = 0;
    QString name;
};
struct TThemeMood {
    QString mood;
    QList<TThemeMenuItem> themes;
};

// A typed address resolved through the completion table: the display name and address of the
// row named exactly so (`known`), else the text itself as the address.
struct TResolvedAddress {
    QString name;
    QString address;
    bool known = false;
};

// The recipients of a composed message, in the order they were typed.
struct TComposedRecipients {
    QList<TResolvedAddress> to, cc, bcc;
};

// The account fields a sender needs.
struct TAccountInfo {
    QString fromText;  // "Name <address>"
    QString footer;    // the HTML signature
    QString address;
    QString accountName;
};

class TMailDataModule {
public:
    // ---- routines that need no instance
    // The first outbox folder's ID, the one the cycle sends from; 0 when there is none.
    static int GetOutboxFolderId();
    static void SaveAttachmentToFile(int attachmentId, const QString& path);
    // Writes the bytes to the path (replacing it atomically); raises FileError when it cannot.
    static bool SaveStreamToFile(const QString& path, const QByteArray& bytes);
    static QString MakeTempFileName(const QString& extension);
    // An account's signature (SMTP_Account.Footer, a whole HTML document kept as bytes) as text:
    // UTF-8 when the bytes are valid UTF-8, else Windows-1252.
    static QString FooterText(const QVariant& value);

    // ---- the editor's module
    // Opens the store (the missing-store message shows when it is not there).
    TMailDataModule();
    bool IsOpen() const { return m_open; }

    // The text as lines each ended by CR LF (UTF-8), replacing the file; raises FileError.
    static void SaveTextToFile(const QString& path, const QString& text);
    static int GetDraftFolderId();                          // 0 when none
    static int GetAccountIdByName(const QString& name);      // 0 when none
    // "<ID>-<AccountName> (Default)" for the default accounts, then "<ID>-<AccountName>".
    static QStringList GetAccountList();
    static int GetDefaultAccountId();  // -1 when none
    // False (and `info` unchanged) when there is no such account.
    static bool GetAccountInfo(int accountId, TAccountInfo& info);
    // The moods in order, each with its themes; a theme whose mood matches no listed mood
    // (ignoring case) is left out.
    static QList<TThemeMood> BuildThemesMenu();
    // The completion row named exactly `typed` (the last one wins); else `typed` as the address.
    static TResolvedAddress ResolveAddress(const QString& typed);
    // Each non-empty ";"-separated entry, resolved, in order.
    static QList<TResolvedAddress> ResolveAddressList(const QString& addresses);
    static TComposedRecipients ResolveRecipients(const QString& to, const QString& cc, const QString& bcc);
    static void AddRecipients(EmailObject& email, const TComposedRecipients& recipients);
    // Every address the completion table did not know becomes a contact (ContactRows::AddAddressOnly).
    static void AddUnknownContacts(const TComposedRecipients& recipients);

    // Stores the message (which carries no attachments) in the outbox (target 1) or the drafts
    // folder (target 0), its attachments as Attachements rows of its UID, all in one transaction
    // together with the removal of `replacedDraftId` when it is not 0. The shell notification
    // file is written after the commit. Returns the new row's ID; raises on failure.
    static qint64 SaveComposedMail(const EmailObject& email, const QList<TOutgoingAttachment>& attachments, int target,
                                   int senderAccountId, int replacedDraftId = 0);
    static QString ExportMailToFile(int mailId, const QString& directory);

private:
    bool m_open = false;
};
