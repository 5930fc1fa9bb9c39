#include "uEditorLayout.h"

#include "HtmlEditor.h"
#include "uAddressComplete.h"
#include "ui/ThemeIcon.h"

#include "ui_uMainForm.h"

#include <QKeyEvent>
#include <QMainWindow>
#include <QScreen>
#include <QToolButton>

namespace {

struct Picture {
    QToolButton* button;
    const char* name;  // the freedesktop icon name
};

// A caption without its hot-key mark, as a tool tip shows it.
QString Hint(const QToolButton* button) {
    QString text = button->toolTip().isEmpty() ? button->text() : button->toolTip();
    return text.remove(QLatin1Char('&'));
}

// Tab in the subject goes on to the message: the editing surface's own widget appears only
// once a page is shown, after the keyboard order was set.
class TabIntoMessage : public QObject {
public:
    TabIntoMessage(QWidget* from, HtmlEditor* to) : QObject(from), m_to(to) { from->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Tab && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
                m_to->setFocus(Qt::TabFocusReason);
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    HtmlEditor* m_to;
};

// What a window manager's frame usually adds, for a window not shown yet.
constexpr QSize kFrameAllowance(16, 40);

// The default size, within the screen's free area with its frame, and centred on it.
void FitToScreen(QMainWindow& window) {
    const QScreen* screen = window.screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QSize room = area.size() - kFrameAllowance;
    window.resize(window.size().boundedTo(room).expandedTo(window.minimumSizeHint().boundedTo(room)));
    // The frame's top left corner: the window with its frame is centred.
    const QSize framed = window.size() + kFrameAllowance;
    window.move(area.x() + std::max(0, (area.width() - framed.width()) / 2),
                area.y() + std::max(0, (area.height() - framed.height()) / 2));
}

}  // namespace

namespace EditorLayout {

void ShowToolBarPictures(Ui::EditorForm& ui) {
    const Picture pictures[] = {
        {ui.SendMailJvSpeedButton, "mail-send"},
        {ui.FromJvArrowButton, "avatar-default"},
        {ui.CutJvSpeedButton, "edit-cut"},
        {ui.CopyJvSpeedButton, "edit-copy"},
        {ui.PasteJvSpeedButton, "edit-paste"},
        {ui.UndoJvSpeedButton, "edit-undo"},
        {ui.RedoJvSpeedButton, "edit-redo"},
        {ui.SpellingJvSpeedButton, "tools-check-spelling"},
        {ui.AttachJvSpeedButton, "mail-attachment"},
        {ui.PriorityJvArrowButton, "mail-mark-important"},
        {ui.ThemesJvArrowButton, "preferences-desktop-theme"},
        {ui.JvSpeedButton3, "document-print"},
        {ui.JvSpeedButton15, "mail-reply-sender"},
        {ui.JvSpeedButton14, "mail-reply-all"},
        {ui.JvSpeedButton1, "mail-forward"},
        {ui.JvSpeedButton2, "document-print"},
        {ui.ToolButtonBold, "format-text-bold"},
        {ui.ToolButtonItalic, "format-text-italic"},
        {ui.ToolButtonUnderline, "format-text-underline"},
        {ui.ToolButtonNumbering, "format-list-ordered"},
        {ui.ToolButtonBullets, "format-list-unordered"},
        {ui.ToolButtonDecInd, "format-indent-less"},
        {ui.ToolButtonIncInd, "format-indent-more"},
        {ui.ToolButtonLeft, "format-justify-left"},
        {ui.ToolButtonCenter, "format-justify-center"},
        {ui.ToolButtonRight, "format-justify-right"},
        {ui.ToolButtonJustify, "format-justify-fill"},
        {ui.ToolButtonInsertHorizontalLine, "insert-horizontal-rule"},
        {ui.ToolButtonInsertHyperlink, "insert-link"},
        {ui.ToolButtonInsertPicture, "insert-image"},
        {ui.ToolButtonBackcolor, "format-fill-color"},
        {ui.ToolButtonForecolor, "format-text-color"},
    };
    // The formatting bar shows its pictures alone and smaller, the other bars above the captions.
    for (const Picture& p : pictures) {
        const bool formatting = ui.EditorToolBar->isAncestorOf(p.button);
        ThemeIcon::setPicture(p.button, QLatin1String(p.name), Hint(p.button),
                              formatting ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextUnderIcon);
        const int size = formatting ? 16 : 22;
        p.button->setIconSize(QSize(size, size));
    }
}

void Arrange(QMainWindow& window, Ui::EditorForm& ui) {
    // The address fields are one line high until their text needs more; the message takes the
    // height that is left.
    for (QPlainTextEdit* field : {ui.ToEdit, ui.CCEdit, ui.BCCEdit})
        TAddressCompletion::FitAddressEditHeight(field);
    ui.centralLayout->setStretchFactor(ui.AttachmentsdfsSplitter, 1);
    ui.AttachmentsdfsSplitter->setStretchFactor(0, 1);
    ui.AttachmentsdfsSplitter->setStretchFactor(1, 0);

    // Tool bar controls never take the keyboard from the fields or the message: a key typed
    // after a click on them still goes where the person was writing.
    for (QWidget* bar : {ui.JvToolBar1, ui.JvToolBar2, ui.EditorToolBar})
        for (QWidget* control : bar->findChildren<QWidget*>())
            control->setFocusPolicy(Qt::NoFocus);
    QWidget::setTabOrder(ui.ToEdit, ui.CCEdit);
    QWidget::setTabOrder(ui.CCEdit, ui.BCCEdit);
    QWidget::setTabOrder(ui.BCCEdit, ui.SubjectEdit);
    QWidget::setTabOrder(ui.SubjectEdit, ui.Editor);
    new TabIntoMessage(ui.SubjectEdit, ui.Editor);

    FitToScreen(window);
}

QWidget* StartField(Ui::EditorForm& ui) {
    if (!ui.TodfsToolBar->isHidden() && ui.ToEdit->toPlainText().trimmed().isEmpty())
        return ui.ToEdit;
    return ui.Editor;
}

}  // namespace EditorLayout
