// The mail panel of the folder view: selection, the delayed preview, the read mark after a while
// on screen, the read-receipt question and the layout of the list and the preview. The current
// message and the one the read timer will mark are kept by ID, so a reload never points them at
// another row.
#include "uMailListView.h"

#include "ui_uMailListView.h"
#include "PreviewWorker.h"
#include "uHTMLBrowser.h"

#include "StrMan.h"
#include "core/Clock.h"
#include "core/MessageBox.h"
#include "core/ShowErrors.h"
#include "store/DayNumbers.h"
#include "store/MailStore.h"
#include "uDataUtilities.h"
#include "uGeneralUtils.h"
#include "uRegUtils.h"
#include "uReturnReceipt.h"
#include "uWorkDirs.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QSplitter>
#include <QTimer>

namespace {

const QString kReceiptQuestion = QStringLiteral(
    "The sender of this message has asked to be notified when you \r\nread this message.\r\nDo you wish to notify the sender?");
// The notice is asked for at another address than the sender's: the question names it.
const QString kReceiptElsewhereQuestion = QStringLiteral(
    "The sender of this message has asked to be notified when you \r\nread this message.\r\nThe notice would go to "
    "%1, which is not the sender's address.\r\nDo you wish to send it?");
constexpr int kMinListHeight = 30;
// The least height of the preview (the message's page and the attachment strip below it); with
// the strip folded the page keeps about seven lines of text. However the window is sized or the
// border dragged, and whatever height a restart restores, the list gives way before the preview
// gets less (down to its own 30; only a pane too low for both takes it).
constexpr int kMinPreviewHeight = 180;

}  // namespace

void TMailListSxShellViewForm::MailListViewChange() {
    // Rows replaced by a load are no choice of the user's.
    if (m_loading || ui->MailListView->Loading())
        return;
    m_timerDecodeMail->stop();
    const QModelIndex current = ui->MailListView->currentIndex();
    if (!current.isValid())
        return;
    m_currentMail = ui->MailListView->Model()->IdOf(current.row());
    m_timerDecodeMail->start();
}

void TMailListSxShellViewForm::TimerDecodeMailTimer() {
    ShowingErrors([&] {
        StopReadTimer();
        m_timerDecodeMail->stop();
        ShowMail(m_currentMail);
    });
}

void TMailListSxShellViewForm::ShowMail(std::optional<qint32> mailId) {
    if (m_showing)
        return;  // the receipt question is open; the selection is shown after it
    StopReadTimer();
    if (!m_previewWorker) {
        m_previewWorker = std::make_unique<TPreviewWorker>();
        connect(m_previewWorker.get(), &TPreviewWorker::Prepared, this, &TMailListSxShellViewForm::PreviewPrepared);
        connect(ui->FrameBrowser, &TFrameBrowser::NavigateComplete, this, &TMailListSxShellViewForm::PreviewShown);
    }
    if (!mailId || !Record(*mailId)) {
        m_previewWorker->Cancel();  // nothing prepared earlier replaces the empty page
        ui->FrameBrowser->ClearPreview();
        m_timerReadMail->start();
        return;
    }
    if (!m_mailWorkDir.isEmpty() && QDir(m_mailWorkDir).exists())
        uMailUtils::DeleteDirectoryTree(m_mailWorkDir, true);
    m_mailWorkDir = uMailUtils::CreateWorkSubdirectory();
    // Exported and written on the worker's thread; PreviewPrepared shows it.
    m_previewWorker->Prepare(*mailId, m_mailWorkDir);
}

bool TMailListSxShellViewForm::PreviewPreparing() const { return m_previewWorker && m_previewWorker->Busy(); }

void TMailListSxShellViewForm::PreviewPrepared(qint32 mailId, const QString& workDirectory, const TPreviewArchive& archive) {
    ShowingErrors([&] {
        if (m_showing)
            return;
        m_showing = true;
        struct Done {
            bool& flag;
            ~Done() { flag = false; }
        } done{m_showing};
        const std::optional<TMailNodeData> record = Record(mailId);
        if (!record) {  // gone from the list meanwhile
            ui->FrameBrowser->ClearPreview();
            return;
        }
        if (!archive.error.isEmpty()) {
            MessageBox::showError(archive.error);
            return;
        }
        m_readTimerWaitsForPage = false;
        if (!archive.emlPath.isEmpty()) {
            ui->FrameBrowser->ShowMail(mailId, archive, workDirectory);
            ShowMailHeaders(*record);
            m_readTimerMail = mailId;
            // The time on screen counts from the moment the page is there: a message whose
            // page never comes stays unread.
            m_readTimerWaitsForPage = archive.readable;
        }
        if (!m_readTimerWaitsForPage)
            m_timerReadMail->start();
        if (const std::optional<TMailNodeData> r = Record(mailId); r && r->ReturnReceipt)
            AskForReceipt(*r);
        if (m_currentMail && m_currentMail != mailId)
            m_timerDecodeMail->start();  // chosen while the question was open
    });
}

void TMailListSxShellViewForm::StopReadTimer() {
    m_timerReadMail->stop();
    m_readTimerWaitsForPage = false;
}

void TMailListSxShellViewForm::PreviewShown(bool ok) {
    if (!std::exchange(m_readTimerWaitsForPage, false) || !ok || ui->FrameBrowser->MailId() != m_readTimerMail)
        return;
    m_timerReadMail->start();
}

void TMailListSxShellViewForm::ShowMailHeaders(const TMailNodeData& record) {
    ui->LabelFromTxt->setText(record.From);
    ui->LabelToTxt->setText(StringManager.Replace(QStringLiteral("\r\n"), QStringLiteral(";"), TStringManager::StandardDelimiters(),
                                                  false, false, false, ui->FrameBrowser->ToText()));
    ui->LabelDateTxt->setText(DateToText(record.ReceiveDate));
    ui->LabelSubjectTxt->setText(record.Subject);
    LayOutLabels();
}

void TMailListSxShellViewForm::LayOutLabels() {
    // Two rows of caption and value, From and Date on the left, To and Subject in a second column
    // that starts right of the wider of From's and Date's values: every distance comes from the
    // fonts, so a bold caption never runs into its value and the date always shows whole.
    QLabel* const captions[] = {ui->LabelFrom, ui->LabelDate, ui->LabelTo, ui->LabelSubject};
    QLabel* const values[] = {ui->LabelFromTxt, ui->LabelDateTxt, ui->LabelToTxt, ui->LabelSubjectTxt};
    auto textWidth = [](const QLabel* label) { return label->fontMetrics().horizontalAdvance(label->text()) + 2; };
    constexpr int margin = 6, rowGap = 4, columnGap = 16;
    const int gap = ui->LabelFromTxt->fontMetrics().horizontalAdvance(QLatin1Char(' ')) + 2;
    int lineHeight = 0;
    for (int i = 0; i < 4; ++i)
        lineHeight = std::max({lineHeight, captions[i]->fontMetrics().height(), values[i]->fontMetrics().height()});
    const int rows[] = {5, 5 + lineHeight + rowGap};
    ui->Panel1->setFixedHeight(rows[1] + lineHeight + 5);

    const int width = ui->Panel1->width();
    const int leftValues = margin + std::max(textWidth(ui->LabelFrom), textWidth(ui->LabelDate)) + gap;
    // A long sender gives way to the second column; the date is never cut.
    const int fromWidth = std::min(textWidth(ui->LabelFromTxt), std::max(100, width * 45 / 100));
    const int dateWidth = textWidth(ui->LabelDateTxt);
    const int second = std::max(144, leftValues + std::max(fromWidth, dateWidth) + columnGap);
    const int rightValues = second + std::max(textWidth(ui->LabelTo), textWidth(ui->LabelSubject)) + gap;
    const int rightWidth = std::max(0, width - rightValues - margin);
    for (int row = 0; row < 2; ++row) {
        captions[row]->setGeometry(margin, rows[row], textWidth(captions[row]), lineHeight);
        captions[row + 2]->setGeometry(second, rows[row], textWidth(captions[row + 2]), lineHeight);
        values[row + 2]->setGeometry(rightValues, rows[row], rightWidth, lineHeight);
    }
    values[0]->setGeometry(leftValues, rows[0], fromWidth, lineHeight);
    values[1]->setGeometry(leftValues, rows[1], dateWidth, lineHeight);
}

void TMailListSxShellViewForm::AskForReceipt(const TMailNodeData& record) {
    // The question runs an event loop of its own, in which the list may be reloaded.
    const qint32 id = record.ID;
    const QString from = record.From, subject = record.Subject;
    const TReceiptAddress to = ReturnReceiptAddress(from, id);
    const QString question = to.sender ? kReceiptQuestion : kReceiptElsewhereQuestion.arg(to.address);
    if (MessageBox::show(question, MsgButtons::YesNo, MsgIcon::Question) != MsgResult::Yes)
        return;  // asked again the next time the message is shown
    if (!CreateReturnReceipt(from, subject, ui->LabelToTxt->text(), id))
        return;
    SetReturnReceiptFlag(id, false);
    TMailListModel* model = ui->MailListView->Model();
    if (const int row = model->RowOf(id); row >= 0)
        model->SetReturnReceipt(row, false);
}

void TMailListSxShellViewForm::TimerReadMailTimer() {
    ShowingErrors([&] {
        StopReadTimer();
        if (m_readTimerMail && SetMailRead(*m_readTimerMail, true))
            NotifyShellChange();
    });
}

void TMailListSxShellViewForm::PopupMenuMailListViewPopup() { StopReadTimer(); }

void TMailListSxShellViewForm::MailListViewHeaderDragged() { SaveColumnsOrder(ui->MailListView->ColumnsOrderText()); }

void TMailListSxShellViewForm::RestoreListHeight() {
    m_restorePending = true;
    if (isVisible())
        QTimer::singleShot(0, this, &TMailListSxShellViewForm::ApplyStoredHeight);
}

void TMailListSxShellViewForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The splitter rescales sizes set before it has its own size: restore once laid out.
    if (m_restorePending)
        QTimer::singleShot(0, this, &TMailListSxShellViewForm::ApplyStoredHeight);
}

void TMailListSxShellViewForm::ApplyStoredHeight() {
    if (!m_restorePending)
        return;
    m_restorePending = false;
    QSplitter* split = ui->MailListdfsSplitter;
    const QList<int> sizes = split->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    // Without a stored height the list takes half of the view: a person chooses from it, and the
    // height kept from then on is the one they drag to.
    const int stored = LoadMailViewHeight();
    const int wanted = stored != -1 ? stored : (height() + 1) / 2;
    if (total > 0) {
        // A height kept from a taller window, or dragged before the preview had its least room,
        // is restored only as far as the labels and the preview keep theirs.
        const int list = FittedListHeight(wanted, total);
        split->setSizes({list, total - list});
    }
    m_previewHeight = split->sizes().value(1);
    m_heightHooked = true;  // from now on a change of the list's height is stored
}

void TMailListSxShellViewForm::ApplySplitRule() {
    QSplitter* split = ui->MailListdfsSplitter;
    const QList<int> sizes = split->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    if (m_folderType == folRoot || m_folderType == 6 || m_folderType == folAddressBook || m_previewHeight < 0 || total <= 0) {
        m_previewHeight = sizes.value(1);
        return;
    }
    // Growth goes to the preview: the list keeps its height. A smaller pane takes from the list
    // first, so the labels and the preview keep theirs.
    const int list = FittedListHeight(std::min(sizes.value(0), total - m_previewHeight), total);
    split->setSizes({list, total - list});
    m_previewHeight = total - list;
}

void TMailListSxShellViewForm::MailListdfsSplitterMoved() {
    QSplitter* split = ui->MailListdfsSplitter;
    const QList<int> sizes = split->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    // The border stops where the preview would get less than its least height.
    if (const int list = FittedListHeight(sizes.value(0), total); list != sizes.value(0))
        split->setSizes({list, total - list});
    m_previewHeight = split->sizes().value(1);
}

int TMailListSxShellViewForm::FittedListHeight(int wanted, int total) const {
    if (ui->ToolBar1->height() + 100 >= height())
        return kMinListHeight;  // a pane this low has room for the list's least height only
    // The labels and the preview at its least height.
    const int previewRoom = ui->PreviewPanel->height() - ui->FrameBrowser->height() + kMinPreviewHeight;
    return std::clamp(wanted, kMinListHeight, std::max(kMinListHeight, total - previewRoom));
}

void TMailListSxShellViewForm::SaveListHeight() {
    m_heightWrite->stop();
    SaveMailViewHeight(std::max(kMinListHeight, ui->MailListView->height()));
}

bool TMailListSxShellViewForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->MailListdfsSplitter && event->type() == QEvent::Resize) {
        // Let the splitter lay out first, then keep the preview's height where the rule says.
        static_cast<QObject*>(ui->MailListdfsSplitter)->event(event);
        ApplySplitRule();
        return true;
    }
    if (watched == ui->MailListView && event->type() == QEvent::Resize && m_heightHooked)
        m_heightWrite->start();  // one write when a drag comes to rest
    if (watched == ui->Panel1 && event->type() == QEvent::Resize)
        LayOutLabels();
    if (watched == ui->MailListView && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            ShowingErrors([&] { OpenCurrentMail(); });
            return true;
        }
        if (key == Qt::Key_Delete) {
            ShowingErrors([&] { DeleteSelection(); });
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
