#pragma once
// The editor window: one message per process. It is prepared for the mode its command line
// names (compose, view, reply, reply to all, forward, draft, a message file, a hand-over from
// another program, a mailto: address), and it ends when it closes.
#include "HtmlEditor.h"
#include "uEditorCommandLine.h"
#include "uMailAttachement.h"
#include "uReplyThreading.h"

#include <QMainWindow>
#include <QStringList>
#include <memory>

namespace Ui {
class EditorForm;
}
class QMenu;
class QListWidgetItem;
class MhtConverter;
class TMailDataModule;
class TAddressCompletion;
class TAttachmentStrip;
class TViewModeActions;
class TEditorSearch;
class TEditorSpelling;
class TPriorityReceipt;

class TEditorForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TEditorForm(TMailDataModule* dataModule, QWidget* parent = nullptr);
    ~TEditorForm() override;

    // The whole start-up for the program's arguments (without the program name).
    void FormCreate(const QStringList& arguments);
    // True when the start-up decided that the program ends without running.
    bool Terminated() const { return m_terminated; }

    // ---- state (read by the tests and the other parts of the window)
    EditorMode OpenMode = emFile;
    int SourceMailId = 0;
    QString MailFile;
    QString WorkDirectory;  // ends with "/"; empty when none could be made
    bool SkipCloseQuestion = false;
    bool AttachmentsExpanded = false;
    int SenderAccountId = -1;
    QString SenderFromText;
    QString SenderFooter;
    QString SenderAddress;
    QString SenderAccountName;
    int MailPriority = 3;
    QString QuotedFromAddress;
    QString QuotedDateText;
    QString QuotedToList;
    QString QuotedSubject;
    // In-Reply-To and References of the message being written: of an answer, made from the
    // answered message; of a draft or a message file, as it carries them.
    TReplyThreading Threading;

    HtmlEditor* Editor() const;
    Ui::EditorForm* ui() const { return m_ui.get(); }
    // The window's parts: address completion (made by the compose set-up; nullptr before), the
    // attachment list's actions, and what happens once the window is on screen.
    TAddressCompletion* AddressCompletion() const { return m_addressCompletion; }
    TAttachmentStrip* AttachmentList() const;
    TViewModeActions* ViewModeActions() const { return m_viewModeActions; }

    // ---- start-up
    void CreateMailComponents();
    void ProcessCommandLine(const QStringList& arguments);
    void OpenInMode(EditorMode mode);
    void SetViewLayout(EditorMode mode);
    static bool WriteBlankPage(const QString& path);
    void SetupCompose();
    void FillThemesMenu();
    // The message tools (search, spelling, thesaurus, themes, priority, receipt) on the menus.
    void CreateMessageTools();
    void FillFromMenu();
    void SelectAccount(int id);
    void UpdateCaption(const QString& text);
    void FillFontList();
    void SetDefaultEditorFont();

    // ---- loading a message
    QString LoadMailFile(const QString& path);
    static void EnsureNonEmptyHtml(const QString& path);
    static void StripEmptyHead(const QString& path);
    void InsertOriginalHeader();
    void InsertSignature();
    void InsertAttachmentPreview();
    void CaretToStart();
    void CaretToEnd();
    static bool IsImageExtension(const QString& extension);

    // ---- the attachment list (the list owns the attachment objects)
    void ClearAttachments();
    bool IsAttachmentListed(const TMailAttachement& attachment) const;
    void AddAttachmentItem(std::unique_ptr<TMailAttachement> attachment);
    void UpdateAttachmentCaption();
    bool HasFileAttachments() const;
    QList<TMailAttachement*> Attachments() const;

    // ---- saving and sending
    bool ValidateBeforeSend();
    bool SaveComposedMail(bool asDraft);

public slots:
    void MenuItemSendMailClick();
    void SendMailJvSpeedButtonClick();
    void MenuItemSendLaterClick();
    void MenuItemExitClick();
    void FromMenuItemClick(QAction* item);
    void ApplyTheme(QAction* item);
    void AttachmentsJvRolloutExpand();
    void AttachmentsJvRolloutCollapse();

    // The editing surface gave up its document: the person is told, and writes on in an empty text.
    void EditorPageLost(HtmlEditor::PageLoss why);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool FormCloseQuery();
    void FormClose();

private:
    void Terminate();
    void SendOrSave(bool asDraft);
    void StartFromMessageId(EditorMode mode, const QString& idText);
    void LoadCcField(const EmailObject& email);
    void LoadBccField(const EmailObject& email);
    void LoadSubjectField(const EmailObject& email);
    void LoadToField(const EmailObject& email);
    void ShowHtml(const QString& path);
    void SetPlainText(class QPlainTextEdit* edit, const QString& text);
    void RemoveWorkDirectory();
    void SetAttachmentPaneHeight(int height);
    // The address and subject fields and the attachment list, to tell a person's changes.
    QStringList FieldsSnapshot() const;
    void ChooseSenderIfNone();
    QString MakeWorkDirectory();

    std::unique_ptr<Ui::EditorForm> m_ui;
    TMailDataModule* m_dataModule;
    std::unique_ptr<MhtConverter> MhtFactory;
    std::unique_ptr<class QTemporaryDir> m_fallbackWorkDir;
    QMenu* FromPopupMenu = nullptr;
    QMenu* ThemesPopupMenu = nullptr;
    TEditorSearch* Search = nullptr;
    TEditorSpelling* Spelling = nullptr;
    TPriorityReceipt* PriorityReceipt = nullptr;
    TAddressCompletion* m_addressCompletion = nullptr;
    TViewModeActions* m_viewModeActions = nullptr;
    QStringList m_startFields;
    int m_attachmentPaneHeight = 120;  // the attachment pane's height while open
    bool m_terminated = false;
    bool m_saving = false;
    bool m_closed = false;
    bool m_pageLost = false;  // the text may have held words of the person's that are gone
};
