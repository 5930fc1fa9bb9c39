/*
 * Sets up an editor window's test state on a temporary store: accounts and stored messages go in
 * by plain SQL, and Open runs a TEditorForm's start-up on the fixture's data module before tests
 * read its body.
 */
#include "EditorFixture.h"

#include "MailComponent.h"
#include "uRegUtils.h"
#include "uWorkDirs.h"

#include <QUuid>
#include <QWebEngineView>

EditorFixture::EditorFixture() {
    MailComponentInit();
    // No default-client question half a second after a window shows, unless a test asks for it.
    SetShowDefOption(0);
}

EditorFixture::~EditorFixture() = default;

qint64 EditorFixture::AddAccount(const QString& name, bool isDefault, const QString& footer) {
    // A null footer becomes SQL NULL and an empty one an empty string; the default flag is stored
    // as 0 or 1.
    return root.exec(QStringLiteral("insert into SMTP_Account (AccountName, EMail, Footer, \"Default\") values (?, ?, ?, ?)"),
                     {name, name.toLower() + QStringLiteral("@example.org"), footer.isNull() ? QVariant() : QVariant(footer),
                      int(isDefault)});
}

int EditorFixture::FolderOfType(int type) const {
    // The lowest ID of that type wins; with no such folder the result is 0.
    return root.scalar(QStringLiteral("select ID from Folder where FOLDER_TYPE=? order by ID"), {type}).toInt();
}

qint64 EditorFixture::StoreMessage(int folderType, const QByteArray& source,
                                   const QList<QPair<QString, QByteArray>>& attachments) {
    // The attachment rows share this GUID with the mail row, which records how many there are.
    const QString uid = NewGuidString();
    for (const auto& a : attachments)
        root.exec(QStringLiteral("insert into Attachements (UID, FileName, Size, Data) values (?, ?, ?, ?)"),
                  {uid, a.first, qint64(a.second.size()), a.second});
    return root.exec(QStringLiteral("insert into Mail (UID, Subject, Mail, ID_Folder, Attachements) values (?, 's', ?, ?, ?)"),
                     {uid, source, FolderOfType(folderType), int(attachments.size())});
}

std::unique_ptr<TEditorForm> EditorFixture::Open(const QStringList& arguments) {
    auto form = std::make_unique<TEditorForm>(&dataModule);
    form->FormCreate(arguments);
    if (!form->Terminated()) {
        form->show();
        if (form->Editor()->hasDocument())
            form->Editor()->waitUntilReady();
    }
    return form;
}

int EditorFixture::CountInText(TEditorForm& form, const QString& text) {
    // Overlapping occurrences count too: "aa" in "aaa" gives 2.
    return int(form.Editor()->bodyText().count(text));
}
