#pragma once
// An editor window on a temporary store: accounts and stored messages to open, and helpers that
// open a window from a command line and read what it shows.
#include "EditorProbe.h"
#include "ScriptedMessageBox.h"
#include "TempRoot.h"
#include "uMailDM.h"
#include "uMainForm.h"

#include <QByteArray>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QString>
#include <memory>

// A control of the window by its name; fails the test when there is none.
template <typename T>
T* Child(const TEditorForm& form, const char* name) {
    T* child = form.findChild<T*>(QString::fromLatin1(name));
    if (!child)
        throw std::runtime_error(std::string("no control ") + name);
    return child;
}

class EditorFixture {
public:
    EditorFixture();
    ~EditorFixture();

    // A sending account; its e-mail address is `<name lower-case>@example.org`.
    qint64 AddAccount(const QString& name, bool isDefault, const QString& footer = {});
    // A message in the folder of the given type, kept as received mail is: its attachments in
    // rows of their own (each name with its bytes), the source without them.
    qint64 StoreMessage(int folderType, const QByteArray& source,
                        const QList<QPair<QString, QByteArray>>& attachments = {});
    int FolderOfType(int type) const;
    // The window for these arguments, after its start-up; its document is ready unless the
    // start-up ended the program or loaded nothing.
    std::unique_ptr<TEditorForm> Open(const QStringList& arguments);
    // Occurrences of `text` in the body's text.
    static int CountInText(TEditorForm& form, const QString& text);

    TempRoot root;
    ScriptedMessageBox box;
    TMailDataModule dataModule;
};
