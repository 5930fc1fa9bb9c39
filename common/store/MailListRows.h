#pragma once
// The Mail rows as the mail lists show them: a folder's messages, or those a search statement
// lists, read on the engine's own statement (a big folder is read again at every change notice,
// and Qt's per-value copies cost more than the read itself). The list keeps them as it likes.
#include "store/DayNumbers.h"

#include <QString>
#include <QVariantList>
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

// A text of a row as the engine gives it: ASCII as its bytes, any other text as the UTF-16 the
// engine converts it to. Valid while the row is handled.
struct TListText {
    const void* data = nullptr;  // none for NULL
    size_t length = 0;           // bytes, or UTF-16 units when wide
    bool wide = false;
};

// One row of a list statement, valid while it is handled.
struct TMailListRow {
    qint32 Id = 0;
    TListText From;
    TListText Subject;
    double ReceiveDate = NoDate;  // NoDate when NULL, as every date
    double CreateDate = NoDate;
    double DeleteDate = NoDate;
    bool HasHtml = false;
    bool HasAttachments = false;  // Attachements above 0
    bool Read = false;            // ReadDate set
    bool ReturnReceipt = false;
    quint32 Color = 0;  // a colour 0x00BBGGRR; anything outside that range is none (0)
    // When the statement lists them.
    std::optional<qint32> Priority;
    std::optional<qint32> IdFolder;
    const QString* FolderName = nullptr;
};
using TMailListRowHandler = std::function<void(const TMailListRow&)>;

namespace MailListRows {

// The statement that lists one folder's messages in ID order (the folder ID is bound).
QString FolderSql();

// Runs a list statement with `values` bound on this thread's store connection and hands each row
// it lists to `each`. The statement gives From, ID, Subject, ReceiveDate, CreateDate, DeleteDate,
// HasHtml, Attachements, ReadDate and ReturnReceipt; Priority, ID_Folder, FolderName and Color
// when it likes. False when there is no store (nothing is read); engine errors raise StoreError.
bool ReadRows(const QString& sql, const QVariantList& values, const TMailListRowHandler& each);
// Only the IDs the statement lists, in its order (the engine works out no other column).
bool ReadIds(const QString& sql, const QVariantList& values, const std::function<void(qint32)>& each);
// The rows of `ids` that `rowsSql` lists, a list statement whose one parameter is a JSON array of IDs.
bool ReadRowsOf(const QString& rowsSql, const std::vector<qint64>& ids, const TMailListRowHandler& each);

}  // namespace MailListRows
