#pragma once
// The real cycle in this process against the test servers: a fresh root and store, an in-memory
// keyring, the tests' CA, and helpers to add accounts and outbox messages.
#include "MailComponent.h"
#include "MailNet.h"
#include "MemoryPasswordStore.h"
#include "Pop3Session.h"
#include "TempRoot.h"
#include "TestServers.h"
#include "settings/Registry.h"
#include "uSendReceiveCycle.h"

#include <QUuid>
#include <gtest/gtest.h>

class SendReceiveCycle : public ::testing::Test {
protected:
    void SetUp() override {
        MailComponentInit();
        MailNetInit();
        m_hadCa = qEnvironmentVariableIsSet("NUVIX_CA_FILE");
        m_savedCa = qgetenv("NUVIX_CA_FILE");
        qputenv("NUVIX_CA_FILE", TestServers::get().caFile.toUtf8());
        Keyring::install(keyring);
    }
    void TearDown() override {
        Keyring::install(nullptr);
        if (m_hadCa)
            qputenv("NUVIX_CA_FILE", m_savedCa);
        else
            qunsetenv("NUVIX_CA_FILE");
    }

    // One of the receive settings the cycle reads (ReceiveLimits.h).
    static void SetReceiveSetting(const char* name, int value) {
        TRegistry reg;
        reg.OpenKey(QStringLiteral("\\Software\\Morvane\\Nuvix\\Receive"), true);
        reg.WriteInteger(QLatin1String(name), value);
    }

    // An active POP3 account over STARTTLS; its password goes into the keyring.
    void AddPop3(const Pop3Mailbox& box, bool leaveCopy, const QString& password = {}) {
        const TestServers& s = TestServers::get();
        const QString email = box.user() + QStringLiteral("@example.org");
        root.exec(QStringLiteral("insert into POP3_Account (email, Active, pop3, UserName, Pop3Port, Pop3SSL, "
                                 "LeaveCopyOnServer) values (?, 1, ?, ?, ?, 1, ?)"),
                  {email, s.host, box.user(), s.pop3, int(leaveCopy)});
        keyring->write(QStringLiteral("pop3/") + email, password.isNull() ? box.password() : password);
    }
    // What a session of the test's own with the mailbox uses: the test server over STARTTLS.
    static MailServerSettings SessionSettings(const Pop3Mailbox& box) {
        MailServerSettings settings;
        settings.host = TestServers::get().host;
        settings.port = TestServers::get().pop3;
        settings.user = box.user();
        settings.password = box.password();
        settings.ssl = true;
        return settings;
    }
    // The UIDLs the session lists, in order; their sizes go to `sizes`.
    static QStringList ListedUidls(Pop3Session& pop, QHash<QString, qint64>& sizes) {
        QStringList uidls;
        for (const Pop3Message& m : pop.messages()) {
            uidls << m.uidl;
            sizes.insert(m.uidl, m.size);
        }
        return uidls;
    }
    // The default SMTP account, logging in over STARTTLS, its password still in the column.
    void AddSmtp() {
        const TestServers& s = TestServers::get();
        root.exec(QStringLiteral("insert into SMTP_Account (smtp, UserName, PassWord, EMail, SmtpPort, "
                                 "SecurePassword, SmtpSSL, \"Default\") values (?, ?, ?, ?, ?, 1, 1, 1)"),
                  {s.host, s.smtpUser, s.smtpPassword, QStringLiteral("me@example.org"), s.smtpStartTls});
    }
    // An active account on the misbehaving test server, without TLS (it logs in by CRAM-MD5,
    // taking any password), deleting on the server. Returns its user name.
    QString AddFaultyPop3(int port) {
        const QString user = uniqueTestName(QStringLiteral("faulty"));
        const QString email = user + QStringLiteral("@faulty.test");
        root.exec(QStringLiteral("insert into POP3_Account (email, Active, pop3, UserName, Pop3Port, Pop3SSL, "
                                 "LeaveCopyOnServer) values (?, 1, ?, ?, ?, 0, 0)"),
                  {email, TestServers::get().host, user, port});
        keyring->write(QStringLiteral("pop3/") + email, QStringLiteral("any"));
        return user;
    }
    // The UIDLs a mailbox of the misbehaving server holds now.
    static QStringList LeftOnFaultyServer(int port, const QString& user) {
        MailServerSettings s;
        s.host = TestServers::get().host;
        s.port = port;
        s.user = user;
        s.password = QStringLiteral("any");
        QStringList uidls;
        Pop3Session session(s);
        for (const Pop3Message& m : session.messages())
            uidls << m.uidl;
        return uidls;
    }
    int FolderOfType(int type) {
        return root.scalar(QStringLiteral("select ID from Folder where FOLDER_TYPE=? order by ID"), {type}).toInt();
    }
    int CountIn(int type) {
        return root.scalar(QStringLiteral("select count(*) from Mail where ID_Folder=?"), {FolderOfType(type)}).toInt();
    }
    // A composed message in the outbox, its attachment in a row of its own as the editor keeps it.
    // `header`: one more header line (CRLF included), for the test server.
    void AddOutboxMessage(const QString& sender, const QByteArray& header = {}) {
        const QString uid = QUuid::createUuid().toString();
        const QByteArray source = "From: Me <" + sender.toUtf8() +
                                  ">\r\nTo: Ann <ann@example.org>\r\nBcc: hidden@example.org\r\n" + header +
                                  "Subject: Report\r\n\r\nSee the notes.\r\n";
        root.exec(QStringLiteral("insert into Mail (UID, Subject, Mail, ID_Folder) values (?, 'Report', ?, ?)"),
                  {uid, source, FolderOfType(2)});
        root.exec(QStringLiteral("insert into Attachements (UID, FileName, Size, Data) values (?, 'notes.txt', 6, ?)"),
                  {uid, QByteArray("notes\n")});
    }
    // One whole cycle as the tray runs it (here on this thread); whether new mail came.
    bool RunCycle(CycleKind kind = CycleKind::Full) {
        if (!cycle.Prepare(kind) || !cycle.Load(kind))
            return false;
        cycle.SendOutbox();
        return kind == CycleKind::Full && cycle.ReceiveAllAccounts();
    }
    static QByteArray Message(const QString& subject) {
        return "From: Bob <bob@example.org>\r\nTo: me@example.org\r\nSubject: " + subject.toUtf8() +
               "\r\nMessage-ID: <" + QUuid::createUuid().toString(QUuid::WithoutBraces).toUtf8() +
               "@example.org>\r\n\r\nHello.\r\n";
    }

    TempRoot root;
    std::shared_ptr<MemoryPasswordStore> keyring = std::make_shared<MemoryPasswordStore>();
    TSendReceiveCycle cycle;

private:
    bool m_hadCa = false;
    QByteArray m_savedCa;
};
