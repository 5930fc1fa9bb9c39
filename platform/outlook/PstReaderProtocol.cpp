/*
 * Holds the wire format shared by the reader and the program that starts it. Each message is a
 * frame: a 4-byte little-endian length, then a body written by QDataStream at one fixed version.
 * Mail items and contacts are streamed field by field in the same order in both directions.
 * takeFrame() cuts whole frames off a growing buffer and refuses lengths over MaxFrameSize.
 */
#include "PstReaderProtocol.h"

#include "core/NuvixError.h"

#include <QtEndian>

namespace PstReaderProtocol {

// A 10-byte body goes out as 0A 00 00 00 followed by those 10 bytes.
QByteArray frame(const QByteArray& body) {
    QByteArray out(4, '\0');
    qToLittleEndian(quint32(body.size()), out.data());
    return out + body;
}

// The length is checked before waiting for the body, so a bogus length fails at once. Until the
// frame is whole the buffer is left as is; bytes after it stay for the next call, so 17 bytes
// announcing 10 return 10 and keep 3.
std::optional<QByteArray> takeFrame(QByteArray& buffer) {
    if (buffer.size() < 4)
        return std::nullopt;
    const quint32 size = qFromLittleEndian<quint32>(buffer.constData());
    if (size > MaxFrameSize)
        throw NuvixError(QStringLiteral("The Outlook data file reader sent %1 bytes at once").arg(size));
    if (buffer.size() - 4 < qsizetype(size))
        return std::nullopt;
    QByteArray body = buffer.mid(4, size);
    buffer.remove(0, 4 + size);
    return body;
}

QString DamagedFileText(const QString& path) {
    return QStringLiteral("The Outlook data file \"%1\" is damaged and cannot be read.").arg(path);
}

// Both ends set the same version on every stream so that QString and QDateTime are encoded alike.
void prepare(QDataStream& stream) { stream.setVersion(QDataStream::Qt_6_0); }

}  // namespace PstReaderProtocol

namespace {

// The fields of a contact, in the order they travel.
QString OutlookContact::* const ContactFields[] = {
    &OutlookContact::FirstName,
    &OutlookContact::LastName,
    &OutlookContact::Title,
    &OutlookContact::CompanyName,
    &OutlookContact::Department,
    &OutlookContact::MailingAddressStreet,
    &OutlookContact::MailingAddressCity,
    &OutlookContact::MailingAddressState,
    &OutlookContact::MailingAddressPostalCode,
    &OutlookContact::MailingAddressCountry,
    &OutlookContact::BusinessTelephoneNumber,
    &OutlookContact::MobileTelephoneNumber,
    &OutlookContact::HomeTelephoneNumber,
    &OutlookContact::BusinessFaxNumber,
    &OutlookContact::Email1Address,
    &OutlookContact::HomeAddressCity,
    &OutlookContact::HomeAddressPostalCode,
    &OutlookContact::HomeAddressState,
    &OutlookContact::HomeAddressStreet,
};

}  // namespace

// The sent date travels as a presence flag, then a date that is invalid when absent; attachments
// as a count, then name, data and MIME type each.
QDataStream& operator<<(QDataStream& out, const OutlookMailItem& item) {
    out << item.subject << item.senderName << item.senderAddress << item.to << item.cc << item.bcc << item.body
        << item.htmlBody << bool(item.sentDate) << item.sentDate.value_or(QDateTime()) << quint32(item.attachments.size());
    for (const OutlookAttachment& a : item.attachments)
        out << a.fileName << a.data << a.mimeType;
    return out;
}

QDataStream& operator>>(QDataStream& in, OutlookMailItem& item) {
    bool dated = false;
    QDateTime sent;
    quint32 count = 0;
    in >> item.subject >> item.senderName >> item.senderAddress >> item.to >> item.cc >> item.bcc >> item.body >>
        item.htmlBody >> dated >> sent >> count;
    item.sentDate = dated ? std::optional<QDateTime>(sent) : std::nullopt;
    item.attachments.clear();
    // The count is not trusted: reading stops at the first stream error, and the caller checks the
    // status.
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        OutlookAttachment a;
        in >> a.fileName >> a.data >> a.mimeType;
        item.attachments.push_back(std::move(a));
    }
    return in;
}

QDataStream& operator<<(QDataStream& out, const OutlookContact& contact) {
    for (QString OutlookContact::*field : ContactFields)
        out << contact.*field;
    return out;
}

// Reading and writing walk the same ContactFields array, so adding a field there changes both
// directions together.
QDataStream& operator>>(QDataStream& in, OutlookContact& contact) {
    for (QString OutlookContact::*field : ContactFields)
        in >> contact.*field;
    return in;
}
