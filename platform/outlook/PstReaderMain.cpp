// nuvix-pst-reader <data file>: reads one Outlook data file for the import programs, in a process
// of its own, so that a damaged file that makes libpst crash or run away ends this process only.
// Requests come on standard input and answers go to standard output (PstReaderProtocol.h). Its
// memory is limited here; the program that started it limits its time.
#include "PstFile.h"
#include "PstReaderProtocol.h"
#include "core/NuvixError.h"

#include <QFile>
#include <QtEndian>
#include <sys/resource.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define NUVIX_READER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define NUVIX_READER_ASAN 1
#endif
#endif

namespace {

using namespace PstReaderProtocol;

void limitResources() {
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
#ifndef NUVIX_READER_ASAN
    // Under AddressSanitizer, which reserves a vast address space, the starting program sets
    // ASan's own limit instead.
    const rlim_t bytes = rlim_t(MemoryLimitMB) * 1024 * 1024;
    const rlimit memory{bytes, bytes};
    setrlimit(RLIMIT_AS, &memory);
#endif
}

bool readAll(int fd, char* to, size_t size) {
    while (size > 0) {
        const ssize_t n = ::read(fd, to, size);
        if (n <= 0)
            return false;
        to += n;
        size -= size_t(n);
    }
    return true;
}

bool writeAll(int fd, const QByteArray& bytes) {
    const char* from = bytes.constData();
    size_t size = size_t(bytes.size());
    while (size > 0) {
        const ssize_t n = ::write(fd, from, size);
        if (n <= 0)
            return false;
        from += n;
        size -= size_t(n);
    }
    return true;
}

// The next request's body; nullopt when the program closed its end (or sent nonsense).
std::optional<QByteArray> readRequest() {
    char head[4];
    if (!readAll(STDIN_FILENO, head, sizeof head))
        return std::nullopt;
    QByteArray buffer(head, sizeof head);
    const quint32 size = qFromLittleEndian<quint32>(head);
    if (size > MaxFrameSize)
        return std::nullopt;
    buffer.resize(4 + qsizetype(size));
    if (!readAll(STDIN_FILENO, buffer.data() + 4, size))
        return std::nullopt;
    return takeFrame(buffer);
}

template <typename Write>
bool answer(Write write) {
    QByteArray body;
    QDataStream out(&body, QIODevice::WriteOnly);
    prepare(out);
    try {
        QByteArray result;
        QDataStream resultOut(&result, QIODevice::WriteOnly);
        prepare(resultOut);
        write(resultOut);
        out << qint32(Answer::Ok);
        body += result;
    } catch (const NuvixError& e) {
        body.clear();
        QDataStream failed(&body, QIODevice::WriteOnly);
        prepare(failed);
        failed << qint32(Answer::Failed) << e.text();
    }
    return writeAll(STDOUT_FILENO, frame(body));
}

}  // namespace

int main(int argc, char** argv) {
    limitResources();
    if (argc != 2)
        return 2;
    std::unique_ptr<PstFile> file;
    // Opening includes finding the default folders: a file too damaged for that is not offered.
    const bool opened = answer([&](QDataStream&) {
        file = std::make_unique<PstFile>(QFile::decodeName(argv[1]));
        file->LocateDefaultFolders();
    });
    if (!opened || !file)
        return 1;
    while (const std::optional<QByteArray> request = readRequest()) {
        QDataStream in(*request);
        prepare(in);
        qint32 kind = 0, folder = 0, index = 0;
        in >> kind >> folder >> index;
        bool written = false;
        switch (Request(kind)) {
        case Request::HasFolder:
            written = answer([&](QDataStream& out) { out << file->HasFolder(folder); });
            break;
        case Request::ItemCount:
            written = answer([&](QDataStream& out) { out << qint32(file->ItemCount(folder)); });
            break;
        case Request::MailItem:
            written = answer([&](QDataStream& out) { out << file->MailItem(folder, index); });
            break;
        case Request::Contacts:
            written = answer([&](QDataStream& out) {
                const std::vector<OutlookContact> contacts = file->Contacts();
                out << quint32(contacts.size());
                for (const OutlookContact& c : contacts)
                    out << c;
            });
            break;
        default:
            return 2;
        }
        if (!written)
            return 1;
    }
    return 0;
}
