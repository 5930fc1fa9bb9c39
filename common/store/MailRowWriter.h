#pragma once
// One row of table Mail as every writer of a message stores it: received and imported mail,
// composed mail and receipts each map their message to a TMailRow with MailRowOf, naming where
// their row differs, and store it with its attachment rows through WriteMessage, so that one
// message reads back alike whichever way it came. (A copy rule copies rows inside the store with
// one statement of its own, without reading the messages.)
#include "store/MailRecord.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

class StatementCache;

// Every column of a Mail row but its ID, which the store gives.
struct TMailRow {
    QString UID;  // joins the message's Attachements rows
    int ID_Folder = 0;
    QString Subject;
    QString Sender;  // the sender's address
    QString From;    // the sender as the lists show it
    // Columns a writer may have no value for stay NULL.
    std::optional<QString> FromName;
    std::optional<QString> FromAddress;
    std::optional<QString> MailTo;
    // Address lists: each address followed by ";".
    std::optional<QString> Recipients;
    std::optional<QString> CC;
    std::optional<QString> BCC;
    // A date that is not valid stays NULL (ReadDate: the message is unread).
    QDateTime Date;
    QDateTime ReceiveDate;
    QDateTime CreateDate;
    QDateTime ReadDate;
    QDateTime DeleteDate;
    int Attachements = 0;  // the attachments the message had when it was stored
    std::optional<int> Priority;
    std::optional<int> FromSMTPID;
    std::optional<int> Color;
    bool HasHTML = false;
    bool ReturnReceipt = false;
    bool Replyed = false;
    QByteArray Mail;  // the whole message
    std::optional<QString> FilterMsg;
};

// Where the rows of the writers differ, each the writer's own choice.
// The sender as the lists show it (From).
enum class FromColumn {
    SenderName,     // mail that came in: the sender's name, else the address, else the whole From text
    WholeFromText,  // mail written here (composed mail, receipts): the whole From text, "Name" <address>
};
// The columns the message's date fills.
enum class DateColumns {
    DateAndReceiveDate,  // mail that came in
    CreateDate,          // composed mail: when it was written
    Date,                // a stored e-mail object (a receipt)
};
// What an address list without addresses (Recipients, CC, BCC) stores. Received and imported
// mail stores the lists it read, an empty one as '' (a rule whose Cc value is blank matches
// every message whose CC is not NULL); composed mail and stored e-mail objects leave a list they
// have no address for NULL.
enum class EmptyAddressLists { StayNull, AsEmptyText };
struct TMailRowChoices {
    FromColumn from;
    // FromName and FromAddress: composed mail leaves both NULL.
    bool senderParts;
    DateColumns date;
    // The priority from "X-Priority", the sender's request for a receipt and the message's text
    // (FilterMsg): only mail that came in keeps them.
    bool receivedDetails;
    EmptyAddressLists emptyLists;
};

// The Mail row of the message in the folder under the store-unique `uid`.
TMailRow MailRowOf(const TMailRecord& message, const QString& uid, int folderId, const TMailRowChoices& choices);

// Appends the row on `db` (inside the caller's transaction when there is one) through the
// statements kept by the writer; its ID. Text columns that have a value hold text, '' when it is
// empty. Raises StoreError.
qint64 WriteMailRow(StatementCache& statements, const QSqlDatabase& db, const TMailRow& row);
// The message's attachment rows (keyed by its UID, in the order given), then its Mail row; the
// row's ID. Within the caller's transaction.
qint64 WriteMessage(StatementCache& statements, const QSqlDatabase& db, const TMailRow& row,
                    const QList<TStoredAttachment>& attachments);
