// Loading a message into the editor window: the header fields for the mode, the attachment list,
// the HTML file the document is shown from, and the pieces the start sequence inserts (the
// quotation header, the signature, the picture preview of a viewed message).
#include "uMainForm.h"

#include "AttachmentStrip.h"
#include "FileNames.h"
#include "MailComponent.h"
#include "PreviewLimits.h"
#include "StrMan.h"
#include "core/MessageBox.h"
#include "store/DayNumbers.h"
#include "store/AttachmentRows.h"
#include "store/MailPriority.h"
#include "uDataUtilities.h"
#include "uGeneralUtils.h"
#include "uPriorityReceipt.h"

#include "ui_uMainForm.h"

#include <QFileInfo>
#include <QUrl>

namespace {

QString dateText(const EmailObject& email) {
    return email.date().isValid() ? DateToText(DateTimeToDays(email.date())) : QString();
}

// Every address of one kind, each followed by `separator`.
template <typename Address>
QString joined(int count, Address address, const QString& separator) {
    QString text;
    for (int i = 0; i < count; ++i)
        text += address(i) + separator;
    return text;
}

// A file's extension with its dot, "" when it has none (as the preview compares them).
QString extensionOf(const QString& fileName) {
    const QString name = MailFileNames::cutAtSeparators(fileName);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot);
}

// `text` as a link that writes to the addresses of `addresses` (";"-separated); the text alone when
// it names none.
QString MailtoLink(const QString& addresses, const QString& text) {
    QStringList list;
    for (const QString& a : addresses.split(QLatin1Char(';')))
        if (!a.trimmed().isEmpty())
            list << a.trimmed();
    if (list.isEmpty())
        return text.toHtmlEscaped();
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(list.join(QLatin1Char(',')));
    return QStringLiteral("<A href=\"%1\">%2</A>").arg(url.toString(QUrl::FullyEncoded).toHtmlEscaped(), text.toHtmlEscaped());
}

}  // namespace

QString TEditorForm::LoadMailFile(const QString& path) {
    std::unique_ptr<EmailObject> email;
    try {
        email = LoadEmailFile(path);
    } catch (const NuvixError&) {
        MessageBox::show(QStringLiteral("Error reading file %1").arg(path), MsgButtons::Ok, MsgIcon::Error);
        return QString();
    }
    // "1 (Highest)" and the like: the first digit counts, as when mail is received.
    const QString priority = email->header(QStringLiteral("X-Priority")).trimmed();
    if (!priority.isEmpty())
        MailPriority = PriorityFromHeader(priority);
    m_ui->MenuItemRequestReadReceipt->setChecked(email->returnReceipt());
    PriorityReceipt->ShowPriority(MailPriority);

    LoadCcField(*email);
    LoadBccField(*email);
    LoadSubjectField(*email);
    LoadToField(*email);
    m_ui->FromLabel->setText(email->from());
    m_ui->DateLabel->setText(dateText(*email));

    switch (OpenMode) {
    case emFile:
    case emMapiSend:
        for (int i = 0; i < email->numAttachments(); ++i) {
            auto a = std::make_unique<TEMLAttachement>();
            a->FileName = email->attachmentFileName(i);
            a->EmlPath = path;
            a->Index = i;
            AddAttachmentItem(std::move(a));
        }
        break;
    case emView:
    case emForward:
    case emDraft: {
        for (const TAttachmentRow& row : AttachmentRows::AttachmentsOf(SourceMailId)) {
            auto a = std::make_unique<TDBAttachement>();
            a->Id = row.ID;
            a->FileName = row.FileName;
            a->Size = row.Size;
            AddAttachmentItem(std::move(a));
        }
        break;
    }
    default:
        break;
    }

    const QString base = QFileInfo(path).completeBaseName();
    const QString mht = WorkDirectory + base + QStringLiteral(".mht");
    // Beyond the bounds of what the surface lays out, the message comes in as its text.
    PreviewLimits::SaveMht(*email, mht);
    MhtFactory->unpackMht(mht, WorkDirectory, base + QStringLiteral(".html"), QStringLiteral("data"));
    const QString html = WorkDirectory + base + QStringLiteral(".html");
    EnsureNonEmptyHtml(html);

    QuotedFromAddress = email->fromAddress();
    QuotedDateText = dateText(*email);
    QuotedToList = joined(email->numTo(), [&](int i) { return email->toAddr(i); }, QStringLiteral("; "));
    QuotedSubject = email->subject();
    if (OpenMode == emReply || OpenMode == emReplyAll || OpenMode == emForward)
        Threading = TReplyThreading::AnswerTo(email->uid(), email->header(QStringLiteral("References")),
                                              email->header(QStringLiteral("In-Reply-To")));
    else if (OpenMode != emView)
        Threading = TReplyThreading::Kept(email->header(QStringLiteral("In-Reply-To")),
                                          email->header(QStringLiteral("References")));
    return html;
}

void TEditorForm::LoadCcField(const EmailObject& email) {
    SetPlainText(m_ui->CCEdit, joined(email.numCc(), [&](int i) { return email.ccAddr(i); }, QStringLiteral(";")));
}

void TEditorForm::LoadBccField(const EmailObject& email) {
    SetPlainText(m_ui->BCCEdit, joined(email.numBcc(), [&](int i) { return email.bccAddr(i); }, QStringLiteral(";")));
}

void TEditorForm::LoadSubjectField(const EmailObject& email) {
    const QString subject = email.subject();
    if (OpenMode == emReply || OpenMode == emReplyAll)
        m_ui->SubjectEdit->setText(QStringLiteral("Re: ") + subject);
    else if (OpenMode == emForward)
        m_ui->SubjectEdit->setText(QStringLiteral("Fw: ") + subject);
    else
        m_ui->SubjectEdit->setText(subject);
    m_ui->SubjectLabel->setText(subject);
}

void TEditorForm::LoadToField(const EmailObject& email) {
    const QString list = joined(email.numTo(), [&](int i) { return email.toAddr(i); }, QStringLiteral(";"));
    // An answer goes where the message asks answers to go (a mailing list names itself in
    // Reply-To), else to its sender.
    QString answerTo = joined(email.numReplyTo(), [&](int i) { return email.replyToAddr(i); }, QStringLiteral(";"));
    answerTo.chop(1);
    if (answerTo.isEmpty())
        answerTo = email.fromAddress();
    QString to;
    switch (OpenMode) {
    case emReply:
        to = answerTo;
        SetPlainText(m_ui->CCEdit, QString());
        SetPlainText(m_ui->BCCEdit, QString());
        break;
    case emReplyAll:
        // The answered message's Cc addresses become To addresses.
        to = answerTo + QLatin1Char(';') + list + QLatin1Char(';') + m_ui->CCEdit->toPlainText() +
             QLatin1Char(';');
        to = StringManager.Replace(QStringLiteral(";;"), QStringLiteral(";"), {}, false, false, false, to);
        SetPlainText(m_ui->CCEdit, QString());
        SetPlainText(m_ui->BCCEdit, QString());
        break;
    case emForward:
        SetPlainText(m_ui->CCEdit, QString());
        SetPlainText(m_ui->BCCEdit, QString());
        break;
    default:
        to = list;
        break;
    }
    SetPlainText(m_ui->ToEdit, to);
    m_ui->ToLabel->setText(to);
}

void TEditorForm::EnsureNonEmptyHtml(const QString& path) {
    if (StringManager.ReadTextFile(path).trimmed().isEmpty())
        StringManager.WriteTextFile(path, QByteArray("<HTML></HTML>\r\n"));
}

void TEditorForm::StripEmptyHead(const QString& path) {
    QString text = StringManager.ReadTextFile(path);
    try {
        text = StringManager.Replace(QStringLiteral("<head/>"), QString(), TStringManager::StandardDelimiters(), false,
                                     true, true, text);
    } catch (const NuvixError&) {
        // The file is written back as it was.
    }
    StringManager.WriteTextFile(path, text);
}

void TEditorForm::CaretToStart() { Editor()->caretToStart(); }
void TEditorForm::CaretToEnd() { Editor()->caretToEnd(); }

void TEditorForm::InsertOriginalHeader() {
    // Header values are the sender's text: escaped, they cannot add markup to our reply. The
    // header is one table cell, so no part of it is pushed out of the table it is named by.
    const auto esc = [](const QString& s) { return s.toHtmlEscaped(); };
    const QString line = QStringLiteral("<DIV dir=ltr style=\"FONT-SIZE: 11pt\"><I><B><FONT color=#000000>%1</FONT></B></I> ");
    const QString header =
        QStringLiteral("<table id=NuvixOrginalMessage cellSpacing=0 cellPadding=2 width=\"100%\" border=0><tbody><tr><td>"
                       "<HR id=OrginalMessage><P align=left><FONT face=Arial size=2><STRONG><FONT color=#000000>"
                       "Original Message:</FONT></STRONG></FONT></P>") +
        line.arg(QStringLiteral("From:")) + MailtoLink(QuotedFromAddress, QuotedFromAddress) + QStringLiteral("</DIV>") +
        line.arg(QStringLiteral("Date:")) + esc(QuotedDateText) + QStringLiteral("</DIV>") + line.arg(QStringLiteral("To:")) +
        MailtoLink(QuotedToList, QuotedToList) + QStringLiteral("</DIV>") + line.arg(QStringLiteral("Subject:")) +
        esc(QuotedSubject) + QStringLiteral("</DIV></td></tr></tbody></table>");
    Editor()->execCommandIfEnabled(EditCmd::RemoveFormat);
    CaretToStart();
    Editor()->execCommandIfEnabled(EditCmd::RemoveFormat);
    Editor()->insertHtml(header);
    CaretToStart();
    for (int i = 0; i < 3; ++i)
        Editor()->execDocumentCommand(EditCmd::NonBreak);
}

void TEditorForm::InsertSignature() {
    if (SenderFooter.isEmpty())
        return;
    Editor()->execCommandIfEnabled(EditCmd::RemoveFormat);
    CaretToStart();
    Editor()->execDocumentCommand(EditCmd::NonBreak);
    Editor()->execCommandIfEnabled(EditCmd::RemoveFormat);
    // In a cell of its own, so the signature stays inside the table named by it.
    Editor()->insertHtml(QStringLiteral("<table id=NuvixTable cellSpacing=0 cellPadding=2 width=\"100%\" border=0>"
                                        "<tbody><tr><td><div>") +
                         SenderFooter + QStringLiteral("</div></td></tr></tbody></table>"));
    CaretToStart();
    Editor()->execDocumentCommand(EditCmd::NonBreak);
}

void TEditorForm::InsertAttachmentPreview() {
    QString html;
    for (const TAttachmentRow& row : AttachmentRows::AttachmentsOf(SourceMailId, true)) {
        const QString name = MailFileNames::withoutDirectionTurns(row.FileName);
        if (!IsImageExtension(extensionOf(name)))
            continue;
        if (html.isEmpty())
            html = QStringLiteral("<HR id=ShellAttachmentPreview>&nbsp;<P align=left><FONT face=Arial size=2><STRONG>"
                                  "Attachments Preview:</STRONG></P>");
        // The sender's name becomes a new file of our own work directory, never a path of theirs.
        const QString file = MailFileNames::saveNewFile(WorkDirectory, name, row.Data);
        html += QStringLiteral("<P align=center><FONT face=Arial size=2><EM>%1</EM></P><CENTER><IMG src=\"%2\"></CENTER>")
                    .arg(name.toHtmlEscaped(), QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded).toHtmlEscaped());
    }
    if (!html.isEmpty())
        Editor()->appendHtml(html);
}

bool TEditorForm::IsImageExtension(const QString& extension) {
    static const QStringList images = {QStringLiteral(".BMP"), QStringLiteral(".JPG"), QStringLiteral(".GIF"),
                                       QStringLiteral(".JPEG")};
    QString upper = extension;
    StringManager.UpperCaseText(upper);
    return images.contains(upper);
}

// ---- the attachment list

TAttachmentStrip* TEditorForm::AttachmentList() const { return m_ui->AttachMentJvListView; }

QList<TMailAttachement*> TEditorForm::Attachments() const { return AttachmentList()->Attachments(); }

void TEditorForm::ClearAttachments() { AttachmentList()->ClearAttachments(); }

bool TEditorForm::IsAttachmentListed(const TMailAttachement& a) const { return AttachmentList()->IsAttachmentListed(a); }

void TEditorForm::AddAttachmentItem(std::unique_ptr<TMailAttachement> attachment) {
    AttachmentList()->AddAttachmentItem(std::move(attachment));
}

void TEditorForm::UpdateAttachmentCaption() { m_ui->AttachmentsJvRolloutButton->setText(AttachmentList()->Caption()); }

bool TEditorForm::HasFileAttachments() const {
    for (const TMailAttachement* a : Attachments())
        if (dynamic_cast<const TFileAttachement*>(a))
            return true;
    return false;
}
