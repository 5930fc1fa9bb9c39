/*
 * Upper-cases a text once as UTF-8 and keeps the copy's length, hash, trigram signature and packed
 * form. A guard puts one prepared record in use on the current thread. The two lookups hand back
 * its signature or packed form only for a copy with the same length and hash. Guards nest, and
 * each one restores the record that was in use before it.
 */
#include "PreparedSearchText.h"

#include "PackedText.h"
#include "TextSignature.h"
#include "core/CaseMap.h"

#include <QHashFunctions>

namespace {

// The record in use on this thread, or null; the guard does not own it, so the record must outlive
// its guard.
thread_local const PreparedSearchText* t_inUse = nullptr;

size_t hashOf(const char* bytes, qsizetype size) { return qHash(QByteArrayView(bytes, size)); }

bool inUseFits(const char* upper, qsizetype bytes) {
    // A copy fits when its length and hash alone agree; its bytes are never compared.
    return t_inUse && t_inUse->upperBytes == bytes && t_inUse->upperHash == hashOf(upper, bytes);
}

}  // namespace

PreparedSearchText PrepareSearchText(const QString& text) {
    // The text as the storing code binds it, upper-cased as the store's upper() does.
    const QByteArray utf8 = text.toUtf8();
    QByteArray upper;
    CaseMap::upperUtf8(utf8.constData(), utf8.size(), upper);
    PreparedSearchText prepared;
    prepared.upperBytes = upper.size();
    prepared.upperHash = hashOf(upper.constData(), upper.size());
    prepared.signature = TextSignature::ofUpperUtf8(upper.constData(), upper.size());
    prepared.packed = PackedText::Pack(upper.constData(), upper.size());
    return prepared;
}

PreparedSearchTextInUse::PreparedSearchTextInUse(const PreparedSearchText& prepared) : m_previous(t_inUse) {
    t_inUse = &prepared;
}

PreparedSearchTextInUse::~PreparedSearchTextInUse() { t_inUse = m_previous; }

const QByteArray* PreparedSignatureOf(const char* upper, qsizetype bytes) {
    return inUseFits(upper, bytes) ? &t_inUse->signature : nullptr;
}

const QByteArray* PreparedPackedOf(const char* upper, qsizetype bytes) {
    // An empty packed form is never handed out, and the lookup answers null as if nothing fit.
    return inUseFits(upper, bytes) && !t_inUse->packed.isEmpty() ? &t_inUse->packed : nullptr;
}
