#pragma once
// The passwords of the POP3 and SMTP accounts. They live in the keyring; an older store (or a
// fixture) may still hold one in its PassWord column, which moves to the keyring the first time
// it is read. The column is emptied only after the keyring stored the password, so a failure
// never loses it; while another program is writing the store it is emptied at a later read.
#include "PasswordStore.h"

#include <QSqlDatabase>
#include <QString>

namespace AccountPasswords {

// The keyring keys: by table and row key.
QString Pop3Key(const QString& email);
QString SmtpKey(qint64 id);

// The account's password (empty when it has none). Raises KeyringError when the keyring cannot
// be reached: the caller reports the account and does not connect.
QString Pop3Password(IPasswordStore& keyring, const QSqlDatabase& db, const QString& email);
QString SmtpPassword(IPasswordStore& keyring, const QSqlDatabase& db, qint64 id);

// Stores a password the user entered; the column is emptied as above.
void SetPop3Password(IPasswordStore& keyring, const QSqlDatabase& db, const QString& email, const QString& password);
void SetSmtpPassword(IPasswordStore& keyring, const QSqlDatabase& db, qint64 id, const QString& password);

}  // namespace AccountPasswords
