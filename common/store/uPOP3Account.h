#pragma once
// TPOP3Account: one receiving account as it travels between table POP3_Account, the accounts
// page, the account dialog and the tray's receiving. `Email` holds the account's name (the
// table's key); the password travels here but is kept in the keyring, never in the table.
#include <QString>

class TPOP3Account {
public:
    QString Email;
    bool Active = false;
    QString Pop3;
    QString UserName;
    QString PassWord;
    bool SecurePassword = false;
    qint32 Pop3Port = 0;
    bool Pop3SSL = false;
    bool LeaveCopyOnServer = false;
    qint32 RemoveFromServerInDays = 0;
    qint32 InBoxID = 0;
    QString AccountName;
};
