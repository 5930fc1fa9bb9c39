#pragma once
// How the editor window is laid out for a person: pictures on its tool bars, the address fields
// one line high, the editing surface taking all the height that is left, a size that fits the
// screen, and the keyboard's way To -> Cc -> Bcc -> Subject -> message.
class QMainWindow;
class QWidget;
namespace Ui {
class EditorForm;
}

namespace EditorLayout {

// The main and view bars show each picture above its caption, the formatting bar pictures alone,
// each with its caption or hint as tool tip.
void ShowToolBarPictures(Ui::EditorForm& ui);
// Heights, stretch, the window's size and place on its screen, and the keyboard order.
void Arrange(QMainWindow& window, Ui::EditorForm& ui);
// Where a person starts typing: the To field while it is empty, the message otherwise.
QWidget* StartField(Ui::EditorForm& ui);

}  // namespace EditorLayout
