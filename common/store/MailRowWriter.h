#pragma once
// One row of table Mail as every writer of a message stores it: received and imported mail,
// composed mail and receipts each fill a TMailRow and append it with WriteMailRow, so that one
// message reads back alike whichever way it came. (A copy rule copies rows inside the store with
// one statement of its own, without reading the messages.)
#include <QByteArray>
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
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
    // Address lists: each address followed by ";"; an empty one as the writer chooses.
    QStringList Recipients;
    QStringList CC;
    QStringList BCC;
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

// What an address list without addresses (Recipients, CC, BCC) stores. Received and imported
// mail stores the lists it read, an empty one as '' (a rule whose Cc value is blank matches
// every message whose CC is not NULL); composed mail and stored e-mail objects leave a list they
// have no address for NULL.
enum class EmptyAddressLists { StayNull, AsEmptyText };

// Appends the row on `db` (inside the caller's transaction when there is one); its ID. Text
// columns that have a value hold text, '' when it is empty. Raises StoreError.
qint64 WriteMailRow(const QSqlDatabase& db, const TMailRow& row, EmptyAddressLists emptyLists);
// The same through the cache of a writer that stores message after message.
qint64 WriteMailRow(StatementCache& statements, const QSqlDatabase& db, const TMailRow& row,
                    EmptyAddressLists emptyLists);
