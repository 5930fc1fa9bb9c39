#pragma once
// The signature and the packed form of a message text's search copy, worked out ahead on a
// reader's thread. While one is in use on the writing thread, the store's upper_text_signature()
// and pack_text() answer from it for that very copy instead of working it out again inside the
// write lock; for any other text they work it out as always, so a prepared copy that does not fit
// changes nothing. Only a hash of the copy is kept beside them: a record waiting to be stored holds
// 1 KB and its packed copy (some 60% of the text's bytes) more.
#include <QByteArray>
#include <QString>

struct PreparedSearchText {
    qsizetype upperBytes = -1;  // of the copy: upper(text) as UTF-8
    size_t upperHash = 0;
    QByteArray signature;       // upper_text_signature(upper(text))
    QByteArray packed;          // pack_text(upper(text))
};

PreparedSearchText PrepareSearchText(const QString& text);

// Puts a prepared signature in use on this thread for the guard's lifetime.
class PreparedSearchTextInUse {
public:
    explicit PreparedSearchTextInUse(const PreparedSearchText& prepared);
    ~PreparedSearchTextInUse();
    PreparedSearchTextInUse(const PreparedSearchTextInUse&) = delete;
    PreparedSearchTextInUse& operator=(const PreparedSearchTextInUse&) = delete;

private:
    const PreparedSearchText* m_previous;
};

// The signature and the packed form the prepared text in use on this thread made for this copy;
// null when none fits.
const QByteArray* PreparedSignatureOf(const char* upper, qsizetype bytes);
const QByteArray* PreparedPackedOf(const char* upper, qsizetype bytes);
