// Saving and sending: the check before sending, building the message from the document and the
// fields, storing it in the outbox or the drafts folder, and the question when the window closes
// with unsaved work. The editor never talks to a mail server: the tray program sends the outbox.
#include "uMainForm.h"

#include "MhtConverter.h"
#include "StrMan.h"
#include "core/Clock.h"
#include "core/MessageBox.h"
#include "uDataUtilities.h"
#include "uMailDM.h"

#include "ui_uMainForm.h"

#include <QCloseEvent>

bool TEditorForm::ValidateBeforeSend() {
    if (StringManager.Trim(m_ui->ToEdit->toPlainText(), false).isEmpty()) {
        MessageBox::show(QStringLiteral("Message missing recipients"), MsgButtons::Ok, MsgIcon::Error);
        return false;
    }
    if (!StringManager.Trim(m_ui->SubjectEdit->text(), false).isEmpty())
        return true;
    return MessageBox::show(QStringLiteral("Message missing Subject, OK?"), MsgButtons::NoOk, MsgIcon::Warning) ==
           MsgResult::Ok;
}

void TEditorForm::ChooseSenderIfNone() {
    // A stored message always has a sender: without a default account the first one serves.
    if (SenderAccountId != -1 && !SenderAddress.isEmpty())
        return;
    const QStringList accounts = TMailDataModule::GetAccountList();
    if (!accounts.isEmpty())
        SelectAccount(StringManager.TextBefore(QStringLiteral("-"), accounts.first(), 1).toInt());
}

bool TEditorForm::SaveComposedMail(bool asDraft) {
    qint64 stored = 0;
    try {
        ChooseSenderIfNone();
        // A draft is kept without a sender (the person may not have set up an account yet); only
        // a message for the outbox needs an account to leave from.
        if (SenderAddress.isEmpty() && !asDraft)
            throw NuvixError(QStringLiteral("There is no sending account to send this message from"));
        // The page's document becomes the message's HTML body, with the pictures it shows from
        // the work directory (the message's own, and those the user put in) as related parts.
        const HtmlEditor::Document page = Editor()->document();
        std::unique_ptr<EmailObject> email = MhtFactory->htmlToEmail(page.html, WorkDirectory);
        // Latin-1 where the text fits it; the mail component falls back to UTF-8 where it does not.
        email->setHeaderCharset(QStringLiteral("iso-8859-1"));
        email->setBodyCharset(QStringLiteral("iso-8859-1"));
        const TComposedRecipients recipients = TMailDataModule::ResolveRecipients(
            m_ui->ToEdit->toPlainText(), m_ui->CCEdit->toPlainText(), m_ui->BCCEdit->toPlainText());
        TMailDataModule::AddRecipients(*email, recipients);
        email->setSubject(m_ui->SubjectEdit->text());
        email->setDate(Clock::now());
        email->setFromName(SenderAccountName);
        email->setFromAddress(SenderAddress);
        email->setMailer(QStringLiteral("Nuvix by Morvane"));
        email->addHeader(QStringLiteral("X-Priority"), QString::number(MailPriority));
        if (!Threading.InReplyTo.isEmpty())
            email->addHeader(QStringLiteral("In-Reply-To"), Threading.InReplyTo);
        if (!Threading.References.isEmpty())
            email->addHeader(QStringLiteral("References"), Threading.References);
        email->setReturnReceipt(m_ui->MenuItemRequestReadReceipt->isChecked());
        email->setPlainTextBody(page.text);
        // The attachments go into rows of their own beside the message, never into it.
        QList<TOutgoingAttachment> attachments;
        for (TMailAttachement* a : Attachments())
            if (std::optional<TOutgoingAttachment> out = a->ToSend())
                attachments << std::move(*out);

        // Addresses sent to for the first time become contacts once the message is complete.
        TMailDataModule::AddUnknownContacts(recipients);
        // Send Later of an opened draft replaces it, in the transaction that stores the new one.
        const int replaced = asDraft && OpenMode == emDraft ? SourceMailId : 0;
        stored = TMailDataModule::SaveComposedMail(*email, attachments, asDraft ? 0 : 1, SenderAccountId, replaced);
    } catch (const NuvixError& e) {
        MessageBox::showError(e.text());
        return false;
    }
    // From here the message is stored: a failure now is reported, but storing it again on a
    // second try would send it twice.
    if (OpenMode == emReply) {
        try {
            MarkMailReplied(SourceMailId);
        } catch (const NuvixError& e) {
            MessageBox::showError(e.text());
        }
    }
    return stored > 0;
}

void TEditorForm::SendOrSave(bool asDraft) {
    // No second send while one is under way or the document is being read.
    if (m_saving || Editor()->isBusy())
        return;
    m_saving = true;
    const bool done = ValidateBeforeSend() && SaveComposedMail(asDraft);
    m_saving = false;
    if (done) {
        SkipCloseQuestion = true;
        close();
    }
}

void TEditorForm::MenuItemSendMailClick() { SendOrSave(false); }

void TEditorForm::SendMailJvSpeedButtonClick() { SendOrSave(false); }

void TEditorForm::MenuItemSendLaterClick() { SendOrSave(true); }

bool TEditorForm::FormCloseQuery() {
    if (SkipCloseQuestion || m_terminated)
        return true;
    // No second close while a save or a read of the document is under way.
    if (m_saving || Editor()->isBusy())
        return false;
    if (OpenMode == emView)
        return true;
    bool changed = true;
    try {
        changed = m_pageLost || (Editor()->hasDocument() && Editor()->isDirty());
    } catch (const NuvixError&) {
        // The page cannot tell: better to ask than to lose the text.
    }
    // Nothing a person typed or attached is thrown away unasked: the fields count as the text does.
    if (!changed && !HasFileAttachments() && FieldsSnapshot() == m_startFields)
        return true;
    switch (MessageBox::show(QStringLiteral("Do you want to save the mail to \"Draft\"?"), MsgButtons::YesNoCancel,
                             MsgIcon::Question)) {
    case MsgResult::Yes: {
        m_saving = true;
        const bool saved = SaveComposedMail(true);
        m_saving = false;
        return saved;
    }
    case MsgResult::No:
        return true;
    default:
        return false;
    }
}

void TEditorForm::EditorPageLost(HtmlEditor::PageLoss why) {
    m_pageLost = true;
    Editor()->newDocument();
    const bool view = OpenMode == emView;
    QString text;
    if (why == HtmlEditor::PageLoss::NotReadyInTime)
        text = view ? QStringLiteral("This message takes too long to show.")
                    : QStringLiteral("This message takes too long to show, so the editor starts over with an empty text. "
                                     "The addresses, the subject and the attachments are kept.");
    else
        text = view ? QStringLiteral("The editor's page stopped working and cannot show this message.")
                    : QStringLiteral("The editor's page stopped working, and the text of the message is lost. "
                                     "The addresses, the subject and the attachments are kept; you can write the text again.");
    MessageBox::show(text, MsgButtons::Ok, MsgIcon::Warning);
}
