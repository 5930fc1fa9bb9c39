#pragma once
// Reads Outlook Express message stores from their files, without Outlook Express: the folders
// recorded in "folders.dbx", the messages recorded in one folder's .dbx file, and the source of
// one message from its chain of text blocks. It only reads. Every node, object and text block
// must carry its own offset in its first word and lie wholly inside the file; anything else is
// skipped, and no index node or text block is visited twice, so damaged or looping files end.
#include <QByteArray>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

class DbxFile;

struct Toe5_FolderInfo {
    qint32 Attr80 = 0;
    qint32 Attr81 = 0;
    QString Name;
    QString FileName;  // the folder's own .dbx file in the store directory (a base name)
};

struct Toe5_MessageInfo {
    qint32 Attr80 = 0;
    qint32 Attr01 = 0;
    QString Text1B;
    QString Text1A;
    QString Text07;
    qint32 Pair02[2] = {0, 0};
    qint32 Pair12[2] = {0, 0};
    QString Text08;
    QString Text0D;
    QString Text09;
    QString Text13;
    QString Text0E;
    QString Text0A;
    QString Text0B;  // empty for mail; newsgroup articles carry a text here
    qint32 Attr91 = 0;
    qint32 TextPointer = 0;  // offset of the message's first text block
    qint32 ObjectOffset = 0;
};

// What one index read yields: folder records for "folders.dbx", message records otherwise.
struct TDbxIndex {
    std::vector<Toe5_FolderInfo> folders;
    std::vector<Toe5_MessageInfo> messages;
};

// The store directory recorded in the settings (environment variables expanded, "/" as the
// separator); empty when none is recorded.
QString GetOEStoreRoot();

// The path of a store file: the store directory followed by the file's base name, matched
// ignoring case when no file of exactly that name exists. Empty for a name that is no file name.
QString DbxFilePath(const QString& fileName);

// Appends the records of the store file `fileName` to `list` (nothing when no list is given):
// folder records when the name is exactly "folders.dbx", message records for any other name;
// one record per object, however many index entries point at it.
// Raises FileError when the file cannot be opened.
void ReadDbxIndex(const QString& fileName, TDbxIndex* list);
// The message source whose first text block is at `textPointer` (empty for 0 or less, without
// opening the file). Raises FileError when the file cannot be opened.
QByteArray ReadDbxMessageText(const QString& fileName, qint32 textPointer);

// The same on a file named by its whole path.
void ReadDbxIndexFile(const QString& path, bool folderMode, TDbxIndex& list);
QByteArray ReadDbxMessageTextFile(const QString& path, qint32 textPointer);

// One folder's store file, opened once for importing all its messages: its message records and
// their texts. A text block serves one message only: a chain ends at a block an earlier message
// of this file used, and a message whose first block was used is the same message again
// (nullopt), so reading every message costs no more than the file's size.
class TDbxFolderFile {
public:
    // Raises FileError when the file cannot be opened.
    explicit TDbxFolderFile(const QString& fileName);
    ~TDbxFolderFile();
    TDbxFolderFile(const TDbxFolderFile&) = delete;
    TDbxFolderFile& operator=(const TDbxFolderFile&) = delete;

    TDbxIndex Messages() const;
    // The source whose first text block is at `textPointer` (empty for 0 or less).
    std::optional<QByteArray> MessageText(qint32 textPointer);

private:
    std::unique_ptr<DbxFile> m_file;
    QSet<qint64> m_usedBlocks;
};
