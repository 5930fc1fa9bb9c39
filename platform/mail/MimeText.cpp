/*
 * Moves bytes and text between GMime parts and Qt strings. Reading runs partText to partBytes,
 * which writes the part's decoded content into a memory stream, and then to decode. decode tries
 * charsets from the most specific to the least, with strictDecode refusing any charset in which
 * the bytes are not valid. Writing runs through newTextPart or setPartText, which keep the
 * caller's charset only when fits proves the text survives a round trip, then choose a transfer
 * encoding from the bytes. writeMessage and writeObject serialise with CRLF line ends.
 */
#include "MimeText.h"

#include "GPtr.h"
#include "HtmlText.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <gmime/gmime.h>

namespace MimeText {
namespace {

// Copies the memory stream's buffer into a QByteArray; a stream without a byte array gives an
// empty result.
QByteArray fromStream(GMimeStream* stream) {
    GByteArray* arr = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream));
    return arr ? QByteArray(reinterpret_cast<const char*>(arr->data), qsizetype(arr->len)) : QByteArray();
}

// Decodes strictly: a null result when the charset is unknown or the bytes are not valid in it.
std::optional<QString> strictDecode(const QByteArray& bytes, const QByteArray& charset) {
    // Trimmed and lower-cased, so " UTF-8" and "utf-8" compare equal. An empty name means nothing
    // was declared, so the caller's next rule runs.
    QByteArray name = charset.trimmed().toLower();
    if (name.isEmpty())
        return std::nullopt;
    if (name == "us-ascii" || name == "ascii") {
        for (char c : bytes)
            if (static_cast<unsigned char>(c) >= 0x80)
                return std::nullopt;  // mislabelled 8-bit text: let the next rule decide
        // Every byte is below 0x80 here, where Latin-1 and ASCII agree.
        return QString::fromLatin1(bytes);
    }
    // Stateless, so each call starts fresh; hasError stays false only when no byte had to be
    // replaced.
    QStringDecoder decoder(name.constData(), QStringDecoder::Flag::Stateless);
    if (decoder.isValid()) {
        QString text = decoder.decode(bytes);
        if (!decoder.hasError())
            return text;
    }
    // Names Qt does not know, and text Qt's converter refuses though the system converter reads
    // it: an ISO-2022-JP escape back to ASCII directly followed by one out of it, as in the
    // joined bytes of adjacent encoded-words, each of which starts and ends with its own escape.
    gsize written = 0;
    GError* err = nullptr;
    // g_mime_charset_iconv_name maps the MIME name to one the system converter accepts. g_convert
    // sets err on an unknown charset or invalid bytes, which gives nullopt.
    GCharPtr utf8(g_convert(bytes.constData(), bytes.size(), "UTF-8", g_mime_charset_iconv_name(name.constData()),
                            nullptr, &written, &err));
    if (err) {
        g_error_free(err);
        return std::nullopt;
    }
    return QString::fromUtf8(utf8.get(), qsizetype(written));
}

}  // namespace

QByteArray partBytes(GMimeObject* part) {
    GObjPtr<GMimeStream> out(g_mime_stream_mem_new());
    if (GMIME_IS_MESSAGE_PART(part)) {
        GMimeMessage* inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(part));
        // A message/rfc822 part gives the inner message serialised again, not its stored content.
        return inner ? writeMessage(inner) : QByteArray();
    }
    if (!GMIME_IS_PART(part))
        return {};
    GMimeDataWrapper* content = g_mime_part_get_content(GMIME_PART(part));
    if (!content)
        return {};
    // The data wrapper writes the content with its transfer encoding undone.
    g_mime_data_wrapper_write_to_stream(content, out.get());
    return fromStream(out.get());
}

void setPartContent(GMimePart* part, const QByteArray& bytes, bool base64) {
    GObjPtr<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(bytes.constData(), size_t(bytes.size())));
    // GMIME_CONTENT_ENCODING_DEFAULT marks the stream as raw, not yet encoded bytes.
    GObjPtr<GMimeDataWrapper> wrapper(g_mime_data_wrapper_new_with_stream(stream.get(), GMIME_CONTENT_ENCODING_DEFAULT));
    g_mime_part_set_content(part, wrapper.get());
    if (base64)
        g_mime_part_set_content_encoding(part, GMIME_CONTENT_ENCODING_BASE64);
}

QString decode(const QByteArray& bytes, const QByteArray& declaredCharset, bool isHtml) {
    // A declared ISO-8859-1 always wins, since every byte is valid in it, even when the bytes are
    // really UTF-8.
    if (auto t = strictDecode(bytes, declaredCharset))
        return *t;
    if (isHtml) {
        if (auto t = strictDecode(bytes, HtmlText::metaCharset(bytes)))
            return *t;
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    // When no windows-1252 decoder is available, Latin-1 takes every byte, so decode always
    // returns text.
    QStringDecoder cp1252("windows-1252");
    if (cp1252.isValid())
        return cp1252.decode(bytes);
    return QString::fromLatin1(bytes);
}

QString partText(GMimeObject* part) {
    // A missing charset parameter becomes empty, which strictDecode refuses, so the <meta> and
    // UTF-8 rules run.
    const char* cs = g_mime_object_get_content_type_parameter(part, "charset");
    GMimeContentType* ct = g_mime_object_get_content_type(part);
    const bool html = ct && g_mime_content_type_is_type(ct, "text", "html");
    return decode(partBytes(part), QByteArray(cs ? cs : ""), html);
}

bool fits(const QString& text, const QByteArray& charset) {
    const QByteArray name = charset.trimmed().toLower();
    if (name == "us-ascii" || name == "ascii") {
        for (QChar c : text)
            if (c.unicode() >= 0x80)
                return false;
        return true;
    }
    QStringEncoder enc(name.constData(), QStringEncoder::Flag::Stateless);
    if (!enc.isValid())
        return false;
    QByteArray bytes = enc.encode(text);
    // The text is encoded and then decoded again; a character the encoder cannot map is caught by
    // the error flag or by the comparison, for example "€" in iso-8859-1.
    return !enc.hasError() && strictDecode(bytes, name) == text;
}

void setPartText(GMimeTextPart* part, const QString& text, const QByteArray& preferredCharset) {
    QByteArray charset = preferredCharset.trimmed().toLower();
    if (charset.isEmpty() || !fits(text, charset)) {
        // GMime picks US-ASCII, else ISO-8859-1 when the text fits, else UTF-8.
        g_mime_text_part_set_text(part, text.toUtf8().constData());
        return;
    }
    QStringEncoder enc(charset.constData());
    // For us-ascii, fits has already proved every character is below 0x80, so toLatin1 gives the
    // exact bytes.
    const QByteArray bytes = charset == "us-ascii" ? text.toLatin1() : QByteArray(enc.encode(text));
    setPartContent(GMIME_PART(part), bytes, false);
    g_mime_text_part_set_charset(part, charset.constData());
    // The encoded bytes are scanned once; `line` counts bytes since the last LF. A 1200-byte
    // single line gives quoted-printable, shorter lines holding é in ISO-8859-1 give 8bit, and
    // plain ASCII gives 7bit.
    bool eightBit = false;
    qsizetype line = 0, longest = 0;
    for (char c : bytes) {
        eightBit = eightBit || static_cast<unsigned char>(c) >= 0x80;
        line = c == '\n' ? 0 : line + 1;
        longest = std::max(longest, line);
    }
    // SMTP takes no line over 998 bytes: a longer one (an HTML document is often one line) is
    // written quoted-printable.
    g_mime_part_set_content_encoding(GMIME_PART(part), longest > 998 ? GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE
                                                       : eightBit    ? GMIME_CONTENT_ENCODING_8BIT
                                                                     : GMIME_CONTENT_ENCODING_7BIT);
}

GMimeTextPart* newTextPart(const char* subtype, const QString& text, const QByteArray& preferredCharset) {
    // The caller gets the reference of the new part.
    GMimeTextPart* part = g_mime_text_part_new_with_subtype(subtype);
    setPartText(part, text, preferredCharset);
    return part;
}

QByteArray headerBytes(const QString& value) {
    // NUL is also replaced, since the bytes are used as a C string that would end there.
    QByteArray bytes = value.toUtf8();
    for (char& c : bytes)
        if (c == '\r' || c == '\n' || c == '\0')
            c = ' ';
    return bytes;
}

QByteArray writeObject(GMimeObject* object) {
    GMimeFormatOptions* options = g_mime_format_options_new();
    // The DOS newline format makes every written line end in CRLF.
    g_mime_format_options_set_newline_format(options, GMIME_NEWLINE_FORMAT_DOS);
    GObjPtr<GMimeStream> out(g_mime_stream_mem_new());
    g_mime_object_write_to_stream(object, options, out.get());
    g_mime_format_options_free(options);
    return fromStream(out.get());
}

QByteArray writeMessage(GMimeMessage* message, bool hideBcc) {
    GMimeFormatOptions* options = g_mime_format_options_new();
    g_mime_format_options_set_newline_format(options, GMIME_NEWLINE_FORMAT_DOS);
    // Bcc is left out of the written bytes only; the message object still holds it.
    if (hideBcc)
        g_mime_format_options_add_hidden_header(options, "Bcc");
    GObjPtr<GMimeStream> out(g_mime_stream_mem_new());
    g_mime_object_write_to_stream(GMIME_OBJECT(message), options, out.get());
    g_mime_format_options_free(options);
    return fromStream(out.get());
}

}  // namespace MimeText
