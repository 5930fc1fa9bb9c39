#pragma once
// The page properties dialog: the document's title and its four default colours. Each colour
// shows in a panel beside its button; an invalid colour is "no colour".
#include <QColor>
#include <QDialog>
#include <QHash>
#include <memory>

namespace Ui {
class FormPageProperties;
}
class QColorDialog;
class QFrame;

class TFormPageProperties : public QDialog {
    Q_OBJECT
public:
    explicit TFormPageProperties(QWidget* parent = nullptr);
    ~TFormPageProperties() override;

    Ui::FormPageProperties* ui() const { return m_ui.get(); }
    void SetPanelColor(QFrame* panel, const QColor& color);
    QColor PanelColor(QFrame* panel) const { return m_colors.value(panel); }

public slots:
    void ButtonTextClick();
    void ButtonLinkClick();
    void ButtonVisitedLinkClick();
    void ButtonActiveLinkClick();

private:
    void PickPanelColor(QFrame* panel);

    std::unique_ptr<Ui::FormPageProperties> m_ui;
    QColorDialog* ColorDialog1;
    QHash<QFrame*, QColor> m_colors;
};
