#include "store/ReceivedMailStore.h"

#include "store/MailTextIndex.h"
#include "store/MailRowWriter.h"
#include "store/MailStore.h"

namespace {

// Mail that came in keeps what the message says: the sender as the lists show it, the date it
// came with, its priority, its request for a receipt and its text, and every address list it
// read, an empty one too.
constexpr TMailRowChoices kReceivedMail{.from = FromColumn::SenderName,
                                        .senderParts = true,
                                        .date = DateColumns::DateAndReceiveDate,
                                        .receivedDetails = true,
                                        .emptyLists = EmptyAddressLists::AsEmptyText};

}  // namespace

qint64 TReceivedMailStore::WriteRecord(const QSqlDatabase& db, int folderId, const TMailRecord& record,
                                       const QString& uid) const {
    std::optional<PreparedSearchTextInUse> prepared;
    if (record.searchText)
        prepared.emplace(*record.searchText);
    return WriteMessage(m_statements, db, MailRowOf(record, uid, folderId, kReceivedMail), record.attachments);
}

bool TReceivedMailStore::FilledABlock(const QSqlDatabase& db, qint64 first) const {
    const QVariant last = m_statements.firstValue(db, QStringLiteral("select seq from sqlite_sequence where name = 'Mail'"));
    return first > 0 && last.isValid() && MailTextIndex::FilledBlock(first, last.toLongLong());
}

void TReceivedMailStore::TurnFilledBlocks() const {
    const QString storeDir = MailStore::connectionDir();
    if (!storeDir.isEmpty())
        m_turner.Request(storeDir);
}
