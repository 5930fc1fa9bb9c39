// The server's listings and the account rules, without a server.
#include "MailServerSettings.h"
#include "Pop3Listing.h"
#include "ProtocolError.h"

#include <gtest/gtest.h>

TEST(Pop3Listing, MergesUidlsAndSizesAndRefusesMalformedUidlLines) {
    const QList<Pop3Message> list = Pop3Listing::parseUidl("1 abc\r\n2 0000002a4f1b\r\n\r\n");
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[1].number, 2);
    EXPECT_EQ(list[1].uidl, "0000002a4f1b");
    const QHash<int, qint64> sizes = Pop3Listing::parseSizes("1 120\r\n2 99999999999\r\nbroken\r\n");
    EXPECT_EQ(sizes.value(2), 99999999999LL);
    EXPECT_EQ(sizes.size(), 2);

    for (const QByteArray& bad : {QByteArray("1\r\n"), QByteArray("x abc\r\n"), QByteArray("0 abc\r\n"),
                                 QByteArray("1 abc def\r\n"), QByteArray("1 ") + QByteArray(71, 'u')})
        EXPECT_THROW(Pop3Listing::parseUidl(bad), ProtocolError) << bad.constData();

    EXPECT_EQ(Pop3Listing::uidlFromReply("+OK 2 000000056b1fb2b2", 2), "000000056b1fb2b2");
    EXPECT_EQ(Pop3Listing::uidlFromReply("+OK 3 000000056b1fb2b2", 2), "");
    EXPECT_EQ(Pop3Listing::uidlFromReply("-ERR no such message", 2), "");
}

TEST(MailServerRules, TlsModeLoginMethodAndUrl) {
    using MailServerRules::Tls;
    struct Case {
        bool ssl;
        int port;
        bool secure;
        Tls tls;
        QByteArray sasl;
        QByteArray url;
    };
    const QList<Case> cases = {
        {false, 110, false, Tls::None, "AUTH=CRAM-MD5", "pop3://mail.example.org:110/"},
        {true, 110, false, Tls::StartTls, "", "pop3://mail.example.org:110/"},
        {true, 995, false, Tls::Implicit, "", "pop3s://mail.example.org:995/"},
        {true, 995, true, Tls::Implicit, "AUTH=CRAM-MD5", "pop3s://mail.example.org:995/"},
        {false, 995, false, Tls::None, "AUTH=CRAM-MD5", "pop3://mail.example.org:995/"},
        {true, 465, false, Tls::Implicit, "", "pop3s://mail.example.org:465/"},
    };
    for (const Case& c : cases) {
        MailServerSettings s;
        s.host = "mail.example.org";
        s.port = c.port;
        s.ssl = c.ssl;
        EXPECT_EQ(MailServerRules::tlsMode(s), c.tls) << c.port;
        EXPECT_EQ(MailServerRules::saslOptions(s, c.secure), c.sasl) << c.port;
        EXPECT_EQ(MailServerRules::baseUrl(s, "pop3", "pop3s"), c.url) << c.port;
    }
    MailServerSettings v6;
    v6.host = "::1";
    v6.port = 25;
    EXPECT_EQ(MailServerRules::baseUrl(v6, "smtp", "smtps"), "smtp://[::1]:25/");
    for (const QString& host : {QString("evil.org/x"), QString("user@host"), QString("a b"), QString("")}) {
        MailServerSettings s;
        s.host = host;
        s.port = 110;
        EXPECT_THROW(MailServerRules::baseUrl(s, "pop3", "pop3s"), ProtocolError) << host.toStdString();
    }
    MailServerSettings noPort;
    noPort.host = "mail.example.org";
    EXPECT_THROW(MailServerRules::baseUrl(noPort, "pop3", "pop3s"), ProtocolError);
}
