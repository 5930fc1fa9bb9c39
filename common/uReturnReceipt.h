#pragma once
// Storing an e-mail object as a new message of a folder, and the return receipt that confirms
// a displayed message (queued in the outbox, sent by the next cycle).
#include "EmailObject.h"

#include <QString>

// Appends one Mail row for the e-mail object in the folder; the message gets a new GUID as its
// UID, so storing one object twice gives two messages that share nothing. The message is
// serialized in memory: `workDirectory` is not needed and may be empty. Store errors raise.
qint64 StoreEmailInFolder(const QString& workDirectory, int folderId, EmailObject& email);

// Where the receipt for a displayed message goes: exactly one mailbox, never the members of a
// group. For a stored message (`mailId`) the first mailbox its Disposition-Notification-To
// names, else its sender's bare address; `sender` is false when that mailbox is not the sender's
// own (From, and Return-Path where the message has one), so the question names it. Without a
// stored message, the first address in `senderAddresses` (";" or "," separated).
struct TReceiptAddress {
    QString address;
    bool sender = true;
};
TReceiptAddress ReturnReceiptAddress(const QString& senderAddresses, int mailId = 0);

// Builds the receipt for a displayed message and stores it in the outbox, addressed to
// ReturnReceiptAddress. False when it cannot be stored (no outbox, nobody to send it to): the
// caller then keeps the request pending. Store and mail errors raise.
bool CreateReturnReceipt(const QString& senderAddresses, const QString& subject, const QString& recipientsText,
                         int mailId = 0);
