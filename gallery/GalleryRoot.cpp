/*
 * Builds a temporary root for showing the windows and fills it with sample data. The constructor
 * points this process's registry, config, data and runtime variables into a QTemporaryDir, creates
 * the store through SetupRoot, registers the folder browser, installs an in-memory keyring and
 * widget message boxes, and then fills the store with accounts, contacts, themes, folders, mail
 * and rules. The helpers Exec and Scalar run SQL on the connection for g_storeDir, so any filling
 * must come after the constructor has set it. Because g_storeDir is a single global, a second root
 * would redirect the helpers of the first. The destructor closes the connection, removes both
 * services and puts each changed environment variable back.
 */
#include "GalleryRoot.h"

#include "GallerySamples.h"

#include "store/AccountPasswords.h"
#include "EmailObject.h"
#include "MemoryPasswordStore.h"
#include "SetupRoot.h"
#include "uRegUtils.h"
#include "uThemeRecord.h"

#include "core/MessageBox.h"
#include "core/NuvixError.h"
#include "ui/WidgetMessageBox.h"
#include "store/DayNumbers.h"
#include "store/MailStore.h"
#include "store/ReceivedMailStore.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <stdexcept>

namespace {

// Read by Exec and Scalar on every call; the constructor assigns it before FillSettings and
// FillMail use those helpers.
QString g_storeDir;  // the one root of this process

// Returns the new row's ID; callers keep it only after inserts, and for updates the result is
// ignored.
qint64 Exec(const QString& sql, const QVariantList& values = {}) {
    QSqlQuery q = MailStore::run(MailStore::connection(g_storeDir), sql, values);
    return q.lastInsertId().toLongLong();
}

// First column of the first row, or a null QVariant when the query yields no row, which FolderId
// then turns into 0.
QVariant Scalar(const QString& sql, const QVariantList& values = {}) {
    QSqlQuery q = MailStore::run(MailStore::connection(g_storeDir), sql, values);
    return q.next() ? q.value(0) : QVariant();
}

// Stores a message the way the importer does (attachments in rows of their own) and dates it.
qint64 Store(int folderId, const QByteArray& mime, const QDateTime& received, bool read) {
    // The raw MIME text is parsed into a record first, so the stored message carries the parser's
    // view of headers and parts.
    const TMailRecord record = ReadReceivedMail(mime);
    // A batch of exactly one entry goes into the store, so the single result at front() is the new
    // Mail row of this message.
    const qint64 id = TReceivedMailStore()
                          .StoreReceivedBatch({{&record, QString()}}, {nullptr, folderId, TUidlScope::AnyUser, QString()})
                          .front()
                          .mailId;
    // The day number is computed once and reused for the receive and create dates, so both agree
    // to the second.
    const double day = DateTimeToDays(received);
    // ReadDate stays NULL for unread mail; only read mail gets a day number there.
    Exec(QStringLiteral("update Mail set ReceiveDate=?, CreateDate=?, ReadDate=? where ID=?"),
         {day, day, read ? QVariant(day) : QVariant(), id});
    return id;
}

}  // namespace

GalleryRoot::GalleryRoot(const QString& binDir) {
    // Checked before anything else, so a failure leaves the environment untouched.
    if (!m_tmp.isValid())
        throw std::runtime_error("cannot make a temporary directory");
    // While the root lives, this process works on it only: settings, config and data point there.
    SetEnvironment("NUVIX_REGISTRY", m_tmp.filePath(QStringLiteral("config/nuvix/registry.json")));
    SetEnvironment("XDG_CONFIG_HOME", m_tmp.filePath(QStringLiteral("config")));
    SetEnvironment("XDG_DATA_HOME", m_tmp.filePath(QStringLiteral("data")));
    // The runtime directory is created and restricted below.
    SetEnvironment("XDG_RUNTIME_DIR", m_tmp.filePath(QStringLiteral("run")));
    // Only config and run are made here; the data path is handed to SetupRoot, which builds the
    // store under it.
    QDir().mkpath(m_tmp.filePath(QStringLiteral("config")));
    QDir().mkpath(m_tmp.filePath(QStringLiteral("run")));
    // Owner-only access (0700) is what the XDG Base Directory specification requires of
    // XDG_RUNTIME_DIR.
    QFile::setPermissions(m_tmp.filePath(QStringLiteral("run")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Drops any connection opened before this point, so the store work below opens one for the new
    // store directory.
    MailStore::closeConnection();
    m_storeDir = SetupRoot(m_tmp.filePath(QStringLiteral("data/nuvix")), binDir).storeDir;
    // Must happen before FillSettings and FillMail, whose Exec and Scalar calls read this global.
    g_storeDir = m_storeDir;
    if (!RegisterFolderBrowser(binDir))
        throw std::runtime_error("cannot register the folder browser's library");
    // Installed before FillSettings, which writes the account passwords through
    // Keyring::instance().
    Keyring::install(std::make_shared<MemoryPasswordStore>());
    // The questions the windows ask are real message boxes, to be seen and answered like the rest.
    MessageBox::install(std::make_shared<WidgetMessageBoxService>());
    FillSettings();
    FillMail();
}

GalleryRoot::~GalleryRoot() {
    // m_tmp is destroyed after this body, so the connection is closed before the temporary
    // directory is removed.
    MailStore::closeConnection();
    Keyring::install(nullptr);
    MessageBox::install(nullptr);
    // A variable that was unset before the root is unset again rather than left as an empty value.
    for (const auto& [name, value] : m_savedEnvironment) {
        if (value)
            qputenv(name.constData(), *value);
        else
            qunsetenv(name.constData());
    }
}

void GalleryRoot::SetEnvironment(const char* name, const QString& value) {
    // The old value is captured before qputenv; nullopt marks a variable that was not set, which
    // differs from one set to an empty string.
    m_savedEnvironment.append({name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt});
    qputenv(name, value.toLocal8Bit());
}

int GalleryRoot::FolderId(int folderType) const {
    // Lowest ID among folders of that type; 0 when the store holds none.
    return Scalar(QStringLiteral("select ID from Folder where FOLDER_TYPE=? order by ID"), {folderType}).toInt();
}

void GalleryRoot::FillSettings() {
    // The editor's default-client question and the tray's autostart question are shown on purpose
    // by the scenes that show them, not by every window that starts.
    SetShowDefOption(0);
    // Active account on port 995 with SSL, keeping copies on the server for 14 days; its inbox is
    // the first folder of type 1.
    Exec(QStringLiteral("insert into POP3_Account (email, Active, pop3, UserName, Pop3Port, Pop3SSL, LeaveCopyOnServer, "
                        "RemoveFromServerInDays, InBoxID, AccountName) values (?, 1, ?, ?, 995, 1, 1, 14, ?, ?)"),
         {QStringLiteral("tester@example.org"), QStringLiteral("pop.example.org"), QStringLiteral("tester"), FolderId(1),
          QStringLiteral("Home")});
    // Inactive account on port 110 without SSL; columns not named here keep their table defaults.
    Exec(QStringLiteral("insert into POP3_Account (email, Active, pop3, UserName, Pop3Port, Pop3SSL, InBoxID, AccountName) "
                        "values (?, 0, ?, ?, 110, 0, ?, ?)"),
         {QStringLiteral("bjoern@example.de"), QStringLiteral("pop.example.de"), QStringLiteral("bjoern"), FolderId(1),
          QStringLiteral("Björn's old account")});
    // HTML text stored as the SMTP account's footer.
    const QString footer = QStringLiteral(
        "<p style=\"color:#555\">-- <br>Tester · Example Organisation<br>Straße des 17. Juni 135, Berlin</p>");
    // The new account's ID is kept for SmtpAccountId; Default is quoted because it is an SQL
    // keyword.
    m_smtpAccount = Exec(QStringLiteral("insert into SMTP_Account (AccountName, smtp, UserName, EMail, SmtpPort, SmtpSSL, "
                                        "Footer, \"Default\") values (?, ?, ?, ?, 465, 1, ?, 1)"),
                         {QStringLiteral("Tom Tester"), QStringLiteral("smtp.example.org"), QStringLiteral("tester"),
                          QStringLiteral("tester@example.org"), footer});
    // The SMTP password is keyed by account ID, the POP3 password by email address; both go into
    // the in-memory keyring.
    AccountPasswords::SetSmtpPassword(Keyring::instance(), MailStore::connection(g_storeDir), m_smtpAccount, QStringLiteral("secret"));
    AccountPasswords::SetPop3Password(Keyring::instance(), MailStore::connection(g_storeDir), QStringLiteral("tester@example.org"),
                                      QStringLiteral("secret"));

    // Each row holds first name, last name, address and company; an empty QString leaves the
    // company blank.
    const QList<QStringList> contacts = {
        {QStringLiteral("Ann"), QStringLiteral("Smith"), QStringLiteral("ann@example.org"), QStringLiteral("Example Org")},
        {QStringLiteral("Björn"), QStringLiteral("Müller"), QStringLiteral("bjoern.mueller@example.de"), QString()},
        {QStringLiteral("Wei"), QStringLiteral("Chen"), QStringLiteral("chen.wei@example.cn"), QStringLiteral("Finance")},
        {QStringLiteral("Søren"), QStringLiteral("Ørsted"), QStringLiteral("soren@example.dk"), QStringLiteral("Ørsted ApS")},
        {QStringLiteral("Bob"), QStringLiteral("Jones"), QStringLiteral("bob@example.org"), QStringLiteral("Example Org")},
        {QStringLiteral("Élodie"), QStringLiteral("Durand"), QStringLiteral("elodie@example.fr"), QString()},
    };
    // RecordIDs run from 1 to 6, one per contact.
    int record = 0;
    for (const QStringList& c : contacts) {
        ++record;
        Exec(QStringLiteral("insert into Contacts (RecordID, ResourceID, FirstName, LastName, EMail, Company, City) "
                            "values (?, 1, ?, ?, ?, ?, ?)"),
             {record, c[0], c[1], c[2], c[3], QStringLiteral("Berlin")});
        // The completion name and the real name are both "First Last", e.g. "Ann Smith" for the
        // first row.
        Exec(QStringLiteral("insert into AddressComplete (AutoCompleteName, RealName, EMail) values (?, ?, ?)"),
             {c[0] + QLatin1Char(' ') + c[1], c[0] + QLatin1Char(' ') + c[1], c[2]});
    }
    // Writes the highest RecordID handed out, 6 for the six contacts, into RecordIDS.
    Exec(QStringLiteral("update RecordIDS set ContactID=?"), {record});

    // A 200×120 PNG used as the image of the first theme only; the other two store an empty
    // QByteArray.
    const QByteArray picture = GallerySamples::Picture(200, 120);
    Exec(QStringLiteral("insert into Themes (Mood, Name, Info, CSS, Image) values (?, ?, ?, ?, ?)"),
         {QStringLiteral("Nature"), QStringLiteral("Mountains"), BuildThemeInfo(QStringLiteral("Ann Smith"), QStringLiteral("2"), QStringLiteral("mountains.png")),
          BuildThemeCss({QStringLiteral("eef4fb"), QStringLiteral("no-repeat"), QStringLiteral("Georgia, serif"), QStringLiteral("11"),
                         QStringLiteral("Normal"), QStringLiteral("203040"), QStringLiteral("normal")}),
          picture});
    Exec(QStringLiteral("insert into Themes (Mood, Name, Info, CSS, Image) values (?, ?, ?, ?, ?)"),
         {QStringLiteral("Nature"), QStringLiteral("Meadow"), BuildThemeInfo(QStringLiteral("Björn Müller"), QStringLiteral("1"), QString()),
          BuildThemeCss({QStringLiteral("f0f8e8"), QString(), QStringLiteral("sans-serif"), QStringLiteral("10"),
                         QStringLiteral("Italic"), QStringLiteral("2d4a3e"), QStringLiteral("normal")}),
          QByteArray()});
    Exec(QStringLiteral("insert into Themes (Mood, Name, Info, CSS, Image) values (?, ?, ?, ?, ?)"),
         {QStringLiteral("Business"), QStringLiteral("Letterhead"), BuildThemeInfo(QStringLiteral("Tester"), QStringLiteral("1"), QString()),
          BuildThemeCss({QStringLiteral("ffffff"), QString(), QStringLiteral("Times New Roman"), QStringLiteral("12"),
                         QStringLiteral("Normal"), QStringLiteral("000000"), QStringLiteral("bold")}),
          QByteArray()});
}

void GalleryRoot::FillMail() {
    const int inbox = FolderId(1);
    // Two user folders of type 9 go under parent 1, and "Zürich 2024" is nested inside "Projekte".
    m_userFolder = int(Exec(QStringLiteral("insert into Folder (ID_PARENT, NAME, FOLDER_TYPE) values (1, ?, 9)"),
                            {QStringLiteral("Projekte")}));
    const int zurich = int(Exec(QStringLiteral("insert into Folder (ID_PARENT, NAME, FOLDER_TYPE) values (?, ?, 9)"),
                                {m_userFolder, QStringLiteral("Zürich 2024")}));
    // Target folder of the first message rule below.
    const qint64 letters =
        Exec(QStringLiteral("insert into Folder (ID_PARENT, NAME, FOLDER_TYPE) values (1, ?, 9)"), {QStringLiteral("Newsletters")});

    const QList<GallerySamples::ShortMail> shorts = GallerySamples::ShortMails();
    for (qsizetype i = 0; i < shorts.size(); ++i) {
        // Every fifth short mail (i = 4, 9, 14 of the sixteen) goes to "Zürich 2024"; the rest go
        // to the inbox.
        const int folder = i % 5 == 4 ? zurich : inbox;
        // i > 3 marks all but the first four short mails as read, so exactly four stay unread.
        const qint64 id = Store(folder, GallerySamples::Plain(shorts[i]), shorts[i].date, i > 3);
        // Index 9 is the "Toner low" message, which lands in "Zürich 2024"; 0x0000C0 is the same
        // value the invoice rule below sets.
        if (i == 9)
            Exec(QStringLiteral("update Mail set Color=? where ID=?"), {0x0000C0, id});  // red, as a rule colours
    }
    // Each receive time is one minute after the sample's own Date header, e.g. 16:05 in the header
    // and 16:06 here.
    m_plainMail = Store(inbox, GallerySamples::PlainLetter(), QDateTime(QDate(2024, 3, 7), QTime(16, 6)), true);
    Store(inbox, GallerySamples::Newsletter(), QDateTime(QDate(2024, 3, 6), QTime(7, 1)), false);
    m_attachmentMail = Store(inbox, GallerySamples::PlainWithAttachments(), QDateTime(QDate(2024, 3, 8), QTime(9, 16)), false);
    m_htmlMail = Store(inbox, GallerySamples::HtmlWithPicture(), QDateTime(QDate(2024, 3, 9), QTime(18, 43)), false);
    // The draft goes to the first folder of type 3, and the sent reply to the first of type 5.
    m_draftMail = Store(FolderId(3), GallerySamples::Draft(), QDateTime(QDate(2024, 3, 9), QTime(10, 30)), true);
    Store(FolderId(5), GallerySamples::SentReply(), QDateTime(QDate(2024, 3, 7), QTime(17, 20)), true);

    // Matches the From address of the Newsletter sample stored above and points at the Newsletters
    // folder via action 0.
    Exec(QStringLiteral("insert into MessageRule (RuleName, Active, Description, ExecuteOrder, \"From\", Action, Folder) "
                        "values (?, 1, ?, 1, ?, 0, ?)"),
         {QStringLiteral("Newsletters"), QStringLiteral("Letters from Nordic Trails go to Newsletters"),
          QStringLiteral("letter@example.com"), letters});
    // The subject text "Rechnung" appears in short mail 4; this rule carries the colour value with
    // action 3.
    Exec(QStringLiteral("insert into MessageRule (RuleName, Active, Description, ExecuteOrder, Subject, Action, Color) "
                        "values (?, 1, ?, 2, ?, 3, ?)"),
         {QStringLiteral("Invoices in red"), QStringLiteral("Rechnungen rot markieren"), QStringLiteral("Rechnung"), 0x0000C0});
    // Inserted inactive (Active 0); its subject text "Pipeline" appears in short mail 2.
    Exec(QStringLiteral("insert into MessageRule (RuleName, Active, Description, ExecuteOrder, Subject, Action) "
                        "values (?, 0, ?, 3, ?, 2)"),
         {QStringLiteral("Delete build mail"), QStringLiteral("Pipeline notices are deleted"), QStringLiteral("Pipeline")});
}
