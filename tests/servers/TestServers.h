#pragma once
// What the test mail servers (started by the "pop3" and "smtp" CTest fixtures) offer, read from
// the file the fixture writes, with helpers to put mail into a POP3 mailbox and to read what the
// SMTP server delivered.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

struct TestServers {
    QString host;        // 127.0.0.1: the server certificate names this address only
    QString hostNoTls;   // 127.0.0.2: POP3 without STARTTLS
    int pop3 = 0, pop3s = 0, pop3NoTls = 0;  // plain with STARTTLS, implicit TLS, no TLS at all
    int pop3NoUidl = 0;  // an old POP3 server without UIDL (takes any CRAM-MD5 login)
    int pop3Apop = 0;    // an old POP3 server whose only login is APOP (apopUser, apopPassword)
    QString apopUser, apopPassword;
    // The misbehaving POP3 server (pop3_faulty.py), one port per way it misbehaves; it takes any
    // CRAM-MD5 login and logs every PASS it receives to faultyLog.
    int pop3Cut = 0, pop3Slow = 0, pop3Stall = 0, pop3Endless = 0, pop3Drip = 0, pop3ZeroSize = 0, pop3NoList = 0,
        pop3DripUidl = 0, pop3DripList = 0, pop3FloodUidl = 0, pop3PlainOnly = 0, pop3NoPipelining = 0, pop3Locked = 0,
        pop3EndlessGreeting = 0;
    QString faultyLog;
    int smtp = 0, smtpStartTls = 0, smtps = 0;  // no TLS, STARTTLS, implicit TLS
    QString caFile;       // the CA that signed the servers' certificate
    QString otherCaFile;  // a CA that signed nothing the servers use
    QString smtpUser, smtpPassword, spoolDir;
    QString passwdFile, claimDir, homeRoot;
    QString dovecotConf, dovecotLog;
    unsigned mailUid = 0, mailGid = 0;

    // Reads the fixture's file once; fails the calling test when the servers are not running.
    static const TestServers& get();
};

// A POP3 user of its own, with an empty Maildir, for one test (claimed from the fixture's pool).
class Pop3Mailbox {
public:
    // `OneSession`: the server refuses a second session of this user while one is open (after
    // waiting some ten seconds for the first to end).
    enum class Sessions { Many, OneSession };
    explicit Pop3Mailbox(Sessions sessions = Sessions::Many);
    QString user() const { return m_user; }
    QString password() const { return m_password; }
    // Delivers a message straight into the Maildir (as a local delivery agent would).
    void drop(const QByteArray& message);
    // Messages in the mailbox now (what a POP3 session's deletes left after its end).
    int count() const;
    // Drops this user's POP3 connections the way a server does when it goes away: no QUIT, so
    // their deletes are not carried out. Returns once they are gone.
    void kick() const;
    // The server's "Login:" log lines for this user, waiting a moment for the first one (the
    // server writes its log apart from answering).
    QStringList loginLines() const;

private:
    QString m_user, m_password, m_maildir;
};

// One message the SMTP server accepted.
struct SmtpDelivery {
    QString from;
    QStringList recipients;
    QByteArray data;
    QString authUser;   // empty without login
    QString mechanism;  // the login method (PLAIN, LOGIN, CRAM-MD5), empty without login
    bool tls = false;
};
// The messages accepted with this envelope sender, oldest first.
QList<SmtpDelivery> smtpDeliveriesFrom(const QString& sender);

// While it lives, server certificates are checked against the test servers' CA (NUVIX_CA_FILE).
class TrustTestServers {
public:
    TrustTestServers();
    ~TrustTestServers();
    TrustTestServers(const TrustTestServers&) = delete;
    TrustTestServers& operator=(const TrustTestServers&) = delete;

private:
    bool m_had = false;
    QByteArray m_saved;
};

// A name no other test process uses ("<prefix><pid>x<n>").
QString uniqueTestName(const QString& prefix);
