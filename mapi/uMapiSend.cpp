/*
 * Turns a Simple MAPI message into an .eml file and starts the editor on it. SendMapiMessage runs
 * the mail component's initialisation once, and then send builds an EmailObject from the subject,
 * attachments, recipients, originator and body. send saves that object in a fresh work
 * subdirectory and starts the editor detached. A scope guard deletes the subdirectory on every
 * return, and on a throw, unless the editor started.
 */
#include "uMapiSend.h"

#include "EmailObject.h"
#include "MailComponent.h"
#include "uWorkDirs.h"

#include <QFileInfo>
#include <QProcess>
#include <QStringDecoder>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace {

// Decodes the whole array and only then asks the decoder. A lone byte E9 is a truncated sequence,
// so hasError turns true and MapiText falls back to Windows-1252.
bool validUtf8(const QByteArray& bytes) {
    QStringDecoder decode(QStringDecoder::Utf8);
    const QString text = decode(bytes);  // the decoding runs only when converted
    return !decode.hasError();
}

// The bytes of a file named by raw path bytes; false when it cannot be read.
bool readFile(const char* path, QByteArray& data) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char buffer[65536];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        data.append(buffer, n);
    ::close(fd);
    // read returns 0 at end of file and -1 on an error; only the first counts as a complete read.
    return n == 0;
}

void addRecipient(EmailObject& email, ULONG recipClass, const QString& name, const QString& address) {
    if (address.isEmpty()) {
        // A recipient known only by its name keeps it, so the user can complete it.
        switch (recipClass) {
        case MAPI_TO: email.addToText(name); break;
        case MAPI_CC: email.addCcText(name); break;
        case MAPI_BCC: email.addBccText(name); break;
        default: break;
        }
        return;
    }
    switch (recipClass) {
    case MAPI_TO: email.addTo(name, address); break;
    case MAPI_CC: email.addCc(name, address); break;
    case MAPI_BCC: email.addBcc(name, address); break;
    default: break;  // MAPI_ORIG and unknown classes are not recipients
    }
}

ULONG send(const MapiMessage& m, bool utf8) {
    const QString editor = uMailUtils::GetEditorPath();
    const QString work = uMailUtils::CreateWorkSubdirectory();
    if (work.isEmpty())
        return MAPI_E_FAILURE;
    bool handedOver = false;
    // Holds references, so it sees handedOver as it is at scope exit, whether send returns or an
    // exception from the email code unwinds through it.
    struct Cleanup {
        const QString& dir;
        const bool& keep;
        ~Cleanup() {
            if (!keep)
                uMailUtils::DeleteDirectoryTree(dir, true);
        }
    } cleanup{work, handedOver};

    std::unique_ptr<EmailObject> email = NewEmail();
    email->setSubject(MapiText(m.lpszSubject, utf8));
    // The null test is part of the loop condition, so a null lpFiles with a nonzero count attaches
    // nothing.
    for (ULONG i = 0; m.lpFiles && i < m.nFileCount; ++i) {
        const char* path = m.lpFiles[i].lpszPathName;
        QByteArray data;
        if (path && readFile(path, data))  // a file that cannot be read is not attached
            email->addDataAttachment(QFileInfo(MapiText(path, utf8)).fileName(), data);
    }
    for (ULONG i = 0; m.lpRecips && i < m.nRecipCount; ++i) {
        const MapiRecipDesc& r = m.lpRecips[i];
        addRecipient(*email, r.ulRecipClass, MapiText(r.lpszName, utf8), MapiAddress(MapiText(r.lpszAddress, utf8)));
    }
    if (m.lpOriginator) {
        const QString name = MapiText(m.lpOriginator->lpszName, utf8);
        const QString address = MapiAddress(MapiText(m.lpOriginator->lpszAddress, utf8));
        if (!name.isEmpty())
            email->setFromName(name);
        if (!address.isEmpty())
            email->setFromAddress(address);
    }
    email->setPlainTextBody(MapiText(m.lpszNoteText, utf8));

    const QString file = work + NewGuidString() + QStringLiteral(".eml");
    email->saveEml(file);
    // The file is already saved here; with no editor, the guard deletes it along with the
    // directory.
    if (editor.isEmpty())
        return MAPI_E_FAILURE;
    // One argument: a blank in the work directory's path must not cut the file name.
    handedOver = QProcess::startDetached(editor, {QStringLiteral("/MapiSend=") + file});
    return handedOver ? SUCCESS_SUCCESS : MAPI_E_FAILURE;
}

}  // namespace

QString MapiText(const char* s, bool utf8) {
    if (!s)
        return QString();
    const QByteArray bytes(s);
    // Example: the bytes C3 A9 are valid UTF-8 and give é; a lone E9 is not valid UTF-8, and
    // Windows-1252 also gives é.
    if (utf8 || validUtf8(bytes))
        return QString::fromUtf8(bytes);
    QStringDecoder decode("windows-1252");
    return decode(bytes);
}

QString MapiAddress(const QString& address) {
    return address.startsWith(QLatin1String("SMTP:")) ? address.mid(5) : address;
}

ULONG SendMapiMessage(const MapiMessage* message, ULONG callReserved) noexcept {
    if (!message)
        return MAPI_E_FAILURE;
    try {
        // Runs once per process even with concurrent callers. If MailComponentInit throws,
        // call_once counts it as not done and the next call tries again.
        static std::once_flag mailReady;
        std::call_once(mailReady, [] { MailComponentInit(); });
        return send(*message, message->ulReserved == MAPI_CP_UTF8 || callReserved == MAPI_CP_UTF8);
    } catch (...) {
        return MAPI_E_FAILURE;  // nothing may cross into the caller
    }
}
