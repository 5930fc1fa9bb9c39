#pragma once
// Storing an e-mail object as a new message of a folder, and the return receipt that confirms
// a displayed message (queued in the outbox, sent by the next cycle).
#include "EmailObject.h"

#include <QString>

// Appends one Mail row for the e-mail object in the folder; the message gets a new GUID as its
// UID, so storing one object twice gives two messages that share nothing. The message is
// serialized in memory: `workDirectory` is not needed and may be empty. Store errors raise.
qint64 StoreEmailInFolder(const QString& workDirectory, int folderId, EmailObject& email);

// Builds the receipt for a displayed message and stores it in the outbox. It is addressed to
// the stored message's Disposition-Notification-To address, else its sender's bare address when
// `mailId` names a stored message; otherwise to the addresses in `senderAddresses` (";" or ","
// separated). False when it cannot be stored (no outbox, nobody to send it to): the caller then
// keeps the request pending. Store and mail errors raise.
bool CreateReturnReceipt(const QString& senderAddresses, const QString& subject, const QString& recipientsText,
                         int mailId = 0);

// Sets the message's pending receipt request.
void SetReturnReceiptFlag(int mailId, bool value);
