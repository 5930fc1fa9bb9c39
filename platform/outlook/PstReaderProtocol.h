#pragma once
// What the import programs and their Outlook data file reader (the program nuvix-pst-reader,
// which alone runs libpst) say to each other over the reader's standard input and output. Each
// message is a frame: a 32-bit length, then a QDataStream body. The reader's first frame says
// whether the file opened; after that it answers one request at a time, each answer starting
// with Ok (then the result) or Failed (then the text of the error).
#include "OutlookSource.h"

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>
#include <optional>

namespace PstReaderProtocol {

enum class Request : qint32 { ItemCount = 1, MailItem = 2, Contacts = 3, HasFolder = 4 };
enum class Answer : qint32 { Ok = 0, Failed = 1 };

// The most memory the reader may take: libpst reading a damaged file can ask for gigabytes.
constexpr int MemoryLimitMB = 1024;
// The largest frame either side accepts (an item travels with its attachments).
constexpr quint32 MaxFrameSize = 512u * 1024u * 1024u;

// What the user is told of a data file that cannot be read.
QString DamagedFileText(const QString& path);

// The frame carrying `body`.
QByteArray frame(const QByteArray& body);
// Takes one whole frame's body from the front of `buffer`; nullopt while it is not all there.
// Raises NuvixError for a length beyond MaxFrameSize.
std::optional<QByteArray> takeFrame(QByteArray& buffer);

// Sets the stream to the protocol's QDataStream version.
void prepare(QDataStream& stream);

}  // namespace PstReaderProtocol

QDataStream& operator<<(QDataStream& out, const OutlookMailItem& item);
QDataStream& operator>>(QDataStream& in, OutlookMailItem& item);
QDataStream& operator<<(QDataStream& out, const OutlookContact& contact);
QDataStream& operator>>(QDataStream& in, OutlookContact& contact);
