#pragma once
// The HTML source window: the document's HTML as it was when the window opened, read-only.
#include <QDialog>
#include <memory>

namespace Ui {
class FormSource;
}

class TFormSource : public QDialog {
    Q_OBJECT
public:
    explicit TFormSource(QWidget* parent = nullptr);
    ~TFormSource() override;

    Ui::FormSource* ui() const { return m_ui.get(); }
    // Shows the text modally.
    void ShowSource(const QString& html);

private:
    std::unique_ptr<Ui::FormSource> m_ui;
};
