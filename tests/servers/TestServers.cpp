/*
 * Gives the tests access to the running mail servers. TestServers::get parses the fixture's JSON
 * file once into a static TestServers that every helper reads. Pop3Mailbox claims an unused user
 * from the dovecot passwd file by creating that user's claim file exclusively, then builds its
 * Maildir. drop writes each message into tmp and renames it into new. kick and loginLines reach
 * dovecot through doveadm and its log. smtpDeliveriesFrom reads the SMTP server's spool of .json
 * metadata and .eml bodies, and TrustTestServers sets NUVIX_CA_FILE for its lifetime and restores
 * it afterwards.
 */
#include "TestServers.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>
#include <algorithm>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

#ifndef NUVIX_TEST_SERVERS_ENV
// An empty default means that, without NUVIX_TEST_SERVERS, the open in readEnv fails and gives the
// "not running" error.
#define NUVIX_TEST_SERVERS_ENV ""
#endif

namespace {
QJsonObject readEnv() {
    // The environment variable takes precedence over the path compiled in at build time.
    QString path = qEnvironmentVariable("NUVIX_TEST_SERVERS");
    if (path.isEmpty())
        path = QStringLiteral(NUVIX_TEST_SERVERS_ENV);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("the test mail servers are not running (no " + path.toStdString() +
                                 "); run the test through ctest, which starts the pop3/smtp fixtures");
    // Unparsable JSON gives an empty object, which leaves every field at 0 or empty rather than
    // throwing.
    return QJsonDocument::fromJson(f.readAll()).object();
}

// Files dovecot must read and rename belong to the mailbox owner when the tests run as root.
void giveToMailUser(const QString& path) {
    // A non-root process already owns what it creates, so it skips chown.
    if (geteuid() != 0)
        return;
    const TestServers& s = TestServers::get();
    if (chown(QFile::encodeName(path).constData(), s.mailUid, s.mailGid) != 0)
        throw std::runtime_error("cannot hand " + path.toStdString() + " to the mail user");
}

void makeDir(const QString& path) {
    // mkpath also succeeds when the directory already exists.
    if (!QDir().mkpath(path))
        throw std::runtime_error("cannot make " + path.toStdString());
    giveToMailUser(path);
}
}  // namespace

const TestServers& TestServers::get() {
    // A static local is initialised once, even across threads. If readEnv throws, initialisation
    // is tried again on the next call.
    static const TestServers servers = [] {
        const QJsonObject env = readEnv();
        // Ports live in a nested "ports" object, while hosts, paths and credentials sit at the top
        // level. A missing key reads as 0 or an empty string.
        const QJsonObject ports = env.value(u"ports").toObject();
        TestServers s;
        s.host = env.value(u"host").toString();
        s.hostNoTls = env.value(u"hostNoTls").toString();
        s.pop3 = ports.value(u"pop3").toInt();
        s.pop3s = ports.value(u"pop3s").toInt();
        s.pop3NoTls = ports.value(u"pop3notls").toInt();
        s.pop3NoUidl = ports.value(u"pop3nouidl").toInt();
        s.pop3Apop = ports.value(u"pop3apop").toInt();
        s.apopUser = env.value(u"apopUser").toString();
        s.pop3Cut = ports.value(u"pop3cut").toInt();
        s.pop3Slow = ports.value(u"pop3slow").toInt();
        s.pop3Stall = ports.value(u"pop3stall").toInt();
        s.pop3Endless = ports.value(u"pop3endless").toInt();
        s.pop3Drip = ports.value(u"pop3drip").toInt();
        s.pop3ZeroSize = ports.value(u"pop3zerosize").toInt();
        s.pop3NoList = ports.value(u"pop3nolist").toInt();
        s.pop3DripUidl = ports.value(u"pop3dripuidl").toInt();
        s.pop3DripList = ports.value(u"pop3driplist").toInt();
        s.pop3FloodUidl = ports.value(u"pop3flooduidl").toInt();
        s.pop3PlainOnly = ports.value(u"pop3plainonly").toInt();
        s.pop3NoPipelining = ports.value(u"pop3nopipe").toInt();
        s.pop3Locked = ports.value(u"pop3locked").toInt();
        s.pop3EndlessGreeting = ports.value(u"pop3greeting").toInt();
        s.faultyLog = env.value(u"faultyLog").toString();
        s.apopPassword = env.value(u"apopPassword").toString();
        s.smtp = ports.value(u"smtp").toInt();
        s.smtpStartTls = ports.value(u"smtpstarttls").toInt();
        s.smtps = ports.value(u"smtps").toInt();
        s.caFile = env.value(u"caFile").toString();
        s.otherCaFile = env.value(u"otherCaFile").toString();
        s.smtpUser = env.value(u"smtpUser").toString();
        s.smtpPassword = env.value(u"smtpPassword").toString();
        s.spoolDir = env.value(u"spoolDir").toString();
        s.passwdFile = env.value(u"passwdFile").toString();
        s.claimDir = env.value(u"claimDir").toString();
        s.dovecotConf = env.value(u"dovecotConf").toString();
        s.dovecotLog = env.value(u"dovecotLog").toString();
        s.homeRoot = env.value(u"homeRoot").toString();
        // Unsigned casts suit chown in giveToMailUser; a missing key gives uid and gid 0.
        s.mailUid = unsigned(env.value(u"mailUid").toInt());
        s.mailGid = unsigned(env.value(u"mailGid").toInt());
        return s;
    }();
    return servers;
}

TrustTestServers::TrustTestServers()
    : m_had(qEnvironmentVariableIsSet("NUVIX_CA_FILE")), m_saved(qgetenv("NUVIX_CA_FILE")) {
    qputenv("NUVIX_CA_FILE", TestServers::get().caFile.toUtf8());
}

TrustTestServers::~TrustTestServers() {
    // The destructor restores the saved value, or unsets the variable if it was not set before
    // construction.
    if (m_had)
        qputenv("NUVIX_CA_FILE", m_saved);
    else
        qunsetenv("NUVIX_CA_FILE");
}

QString uniqueTestName(const QString& prefix) {
    static int counter = 0;
    // The pid separates processes, the counter separates calls in one process, and the random part
    // separates runs that reuse a pid. For example, prefix "mgr", pid 4242, first call and random
    // 731 give "mgr4242x1r731".
    return prefix + QString::number(getpid()) + u'x' + QString::number(++counter) + u'r' +
           QString::number(QRandomGenerator::global()->bounded(1000000));
}

Pop3Mailbox::Pop3Mailbox(Sessions sessions) {
    // OneSession users come from the "lock" accounts and all others from the "user" accounts.
    const QByteArray prefix = sessions == Sessions::OneSession ? "lock" : "user";
    const TestServers& s = TestServers::get();
    QFile passwd(s.passwdFile);
    if (!passwd.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + s.passwdFile.toStdString());
    for (const QByteArray& line : passwd.readAll().split('\n')) {
        // Each passwd line is split on ':', with field 0 as the user name and field 1 as the
        // password entry; blank or short lines are skipped.
        const QList<QByteArray> fields = line.split(':');
        if (fields.size() < 2 || !fields[0].startsWith(prefix))
            continue;
        // The first user whose claim file this process makes is ours.
        const QByteArray claim = QFile::encodeName(s.claimDir + u'/' + QString::fromUtf8(fields[0]));
        // O_CREAT|O_EXCL fails if the claim file already exists, so exactly one process wins each
        // user. The files stay in place, so a user is handed out only once until the fixture is
        // restarted.
        const int fd = ::open(claim.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0)
            continue;
        ::close(fd);
        m_user = QString::fromUtf8(fields[0]);
        // The first seven characters, the length of "{PLAIN}", are dropped: "{PLAIN}secret" yields
        // "secret".
        m_password = QString::fromUtf8(fields[1].mid(int(qstrlen("{PLAIN}"))));
        break;
    }
    if (m_user.isEmpty())
        throw std::runtime_error("every test POP3 user is taken; restart the pop3 fixture");
    const QString home = s.homeRoot + u'/' + m_user;
    m_maildir = home + QStringLiteral("/Maildir");
    makeDir(home);
    makeDir(m_maildir);
    // A Maildir needs new, cur and tmp before the server can use it.
    for (const char* sub : {"new", "cur", "tmp"})
        makeDir(m_maildir + u'/' + QLatin1String(sub));
}

void Pop3Mailbox::drop(const QByteArray& message) {
    static int counter = 0;
    // The name combines the seconds, the pid and a per-process counter, so two drops within the
    // same second still differ.
    const QString name = QString::number(QDateTime::currentSecsSinceEpoch()) + QStringLiteral(".P") +
                         QString::number(getpid()) + u'Q' + QString::number(++counter) + QStringLiteral(".nuvix");
    const QString tmp = m_maildir + QStringLiteral("/tmp/") + name;
    QFile f(tmp);
    if (!f.open(QIODevice::WriteOnly) || f.write(message) != message.size())
        throw std::runtime_error("cannot write " + tmp.toStdString());
    f.close();
    // As root, ownership passes to the mail user before the rename, so dovecot can later rename
    // the file into cur.
    giveToMailUser(tmp);
    // The message is written fully in tmp and then renamed into new, so the server never sees a
    // half-written file.
    if (::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(m_maildir + QStringLiteral("/new/") + name).constData()) != 0)
        throw std::runtime_error("cannot deliver into " + m_maildir.toStdString());
}

int Pop3Mailbox::count() const {
    // Hidden files are counted too. tmp is left out, so only delivered messages count.
    const QDir::Filters files = QDir::Files | QDir::Hidden;
    return int(QDir(m_maildir + QStringLiteral("/new")).entryList(files).size() +
               QDir(m_maildir + QStringLiteral("/cur")).entryList(files).size());
}

QList<SmtpDelivery> smtpDeliveriesFrom(const QString& sender) {
    QList<std::pair<QDateTime, SmtpDelivery>> found;
    const QDir spool(TestServers::get().spoolDir);
    for (const QFileInfo& meta : spool.entryInfoList({QStringLiteral("*.json")}, QDir::Files)) {
        QFile f(meta.filePath());
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
        // Senders are compared without regard to case; unreadable or non-matching metadata is
        // skipped.
        if (o.value(u"from").toString().compare(sender, Qt::CaseInsensitive) != 0)
            continue;
        SmtpDelivery d;
        d.from = o.value(u"from").toString();
        for (const auto& r : o.value(u"rcpt").toArray())
            d.recipients.append(r.toString());
        d.authUser = o.value(u"auth").toString();
        d.mechanism = o.value(u"mechanism").toString();
        d.tls = o.value(u"tls").toBool();
        // The body sits next to the metadata under the same base name, so abc.json pairs with
        // abc.eml. Without it, data stays empty.
        QFile data(meta.path() + u'/' + meta.completeBaseName() + QStringLiteral(".eml"));
        if (data.open(QIODevice::ReadOnly))
            d.data = data.readAll();
        found.append({meta.lastModified(), d});
    }
    // Ordering uses the metadata file's modification time; the stable sort keeps directory order
    // for equal times.
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<SmtpDelivery> out;
    for (const auto& f : found)
        out.append(f.second);
    return out;
}

namespace {
QString doveadm(const QStringList& args) {
    QProcess p;
    // -c makes doveadm talk to the fixture's dovecot instead of a system one.
    p.start(QStringLiteral("doveadm"), QStringList{QStringLiteral("-c"), TestServers::get().dovecotConf} + args);
    // If doveadm does not exit within ten seconds, the call throws. Only stdout is returned.
    if (!p.waitForFinished(10000))
        throw std::runtime_error("doveadm does not answer");
    return QString::fromUtf8(p.readAllStandardOutput());
}
}  // namespace

void Pop3Mailbox::kick() const {
    // The result of qWaitFor is ignored: the method returns once "who" stops listing the user, or
    // after five seconds regardless.
    doveadm({QStringLiteral("kick"), m_user});
    (void)QTest::qWaitFor([&] { return !doveadm({QStringLiteral("who"), m_user}).contains(m_user); }, 5000);
}

QStringList Pop3Mailbox::loginLines() const {
    // The closing '>' keeps "user1" from also matching the lines of "user12".
    const QByteArray me = "user=<" + m_user.toUtf8() + '>';
    QStringList lines;
    (void)QTest::qWaitFor(
        [&] {
            // The whole log is read again on each poll until a matching line appears, for up to
            // five seconds; an empty list means none appeared in time.
            QFile f(TestServers::get().dovecotLog);
            if (f.open(QIODevice::ReadOnly))
                for (const QByteArray& line : f.readAll().split('\n'))
                    if (line.contains(" Login: ") && line.contains(me))
                        lines.append(QString::fromUtf8(line));
            return !lines.isEmpty();
        },
        5000);
    return lines;
}
