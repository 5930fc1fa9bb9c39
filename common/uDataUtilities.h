#pragma once
// Plain routines on the mail store: find and open it, and run one statement for the store layer
// (common/store), which holds every statement on the client's tables; then the shared routines
// on folders and messages that the store layer defines. Each call makes its own query, reads what
// it needs and finishes it. Values are always bound, never pasted into the statement text.
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <optional>

// TFolderType: the values of Folder.FOLDER_TYPE.
enum TFolderType : int {
    folRoot = 0,
    folInBox = 1,
    folOutBox = 2,
    folDraft = 3,
    folDeleted = 4,
    folSent = 5,
    folAddressBook = 7,
    folUser = 9,
};
inline constexpr int StagingFolderId = -1;

// The store directory from DB\path; shows "Database \"<path>\" is missing!" and returns the
// empty text when it names no existing directory.
QString GetDatabasePath();
// The calling thread's connection to the store; nullopt (after GetDatabasePath's message) when
// there is no store. Engine errors raise StoreError.
std::optional<QSqlDatabase> MailDatabase();
// The same for storing a message: raises StoreError when there is no store.
QSqlDatabase MailDatabaseToStoreIn();
// Prepares `sql`, binds `values` in order and runs it. False when there is no store; engine
// errors raise StoreError.
bool ExecSql(const QString& sql, const QVariantList& values = {});
// Prepares, binds and runs a select; nullopt when there is no store.
std::optional<QSqlQuery> OpenSql(const QString& sql, const QVariantList& values = {});
// The first column of the first row; nullopt when the select gives no row or there is no store.
std::optional<QVariant> SelectFirstValue(const QString& sql, const QVariantList& values = {});

// A new GUID followed directly by the extension (".eml").
QString MakeTempFileName(const QString& extension);

// The routines below are the store layer's (common/store: FolderRows, MailRows), under the names
// every program knows them by.
int GetInboxFolderId();            // -1 when none
int GetDeletedFolderId();          // -100 when none
int GetMailFolderId(int mailId);   // -100 when no such message
bool MoveMailToFolder(int mailId, int folderId);
void SetMailDeleteDate(int mailId, const QDateTime& moment);
// Moves the message to the Deleted folder (stamping DeleteDate), or removes it for good when it
// is there already. False when there is no Deleted folder (nothing moves) or no store.
bool DeleteMail(int mailId);
// Writes the message source to <directory><GUID>.eml; the path, or empty when there is no such
// message or the write failed.
QString ExportMailToFile(int mailId, const QString& directory);
// Marks the message as answered (Replyed): a reply to it was stored.
void MarkMailReplied(int mailId);
// Sets the message's pending receipt request (ReturnReceipt).
void SetReturnReceiptFlag(int mailId, bool value);
int CountUnreadMails(int folderId);
int CountMails(int folderId);
