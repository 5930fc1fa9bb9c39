/*
 * Lets the user pick colours for four panels: text, link, visited link and active link. One
 * non-native colour dialog is shared by all four buttons. Each chosen colour is stored in m_colors
 * and painted on its panel. PickPanelColor opens the dialog on the colour PanelColor gives for the
 * panel.
 */
#include "PagePropForm.h"

#include "ui_PagePropForm.h"

#include <QColorDialog>

TFormPageProperties::TFormPageProperties(QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::FormPageProperties>()) {
    m_ui->setupUi(this);
    ColorDialog1 = new QColorDialog(this);
    ColorDialog1->setObjectName(QStringLiteral("ColorDialog1"));
    ColorDialog1->setOption(QColorDialog::DontUseNativeDialog);
    connect(m_ui->ButtonText, &QPushButton::clicked, this, &TFormPageProperties::ButtonTextClick);
    connect(m_ui->ButtonLink, &QPushButton::clicked, this, &TFormPageProperties::ButtonLinkClick);
    connect(m_ui->ButtonVisitedLink, &QPushButton::clicked, this, &TFormPageProperties::ButtonVisitedLinkClick);
    connect(m_ui->ButtonActiveLink, &QPushButton::clicked, this, &TFormPageProperties::ButtonActiveLinkClick);
}

TFormPageProperties::~TFormPageProperties() = default;

void TFormPageProperties::SetPanelColor(QFrame* panel, const QColor& color) {
    // The colour is recorded even when it is invalid.
    m_colors.insert(panel, color);
    // No colour shows as the dialog's own background.
    QPalette palette = panel->parentWidget() ? panel->parentWidget()->palette() : QPalette();
    if (color.isValid())
        palette.setColor(QPalette::Window, color);
    panel->setPalette(palette);
    panel->setAutoFillBackground(color.isValid());
}

void TFormPageProperties::PickPanelColor(QFrame* panel) {
    const QColor current = PanelColor(panel);
    // An invalid current colour leaves the dialog on whatever colour it last showed.
    if (current.isValid())
        ColorDialog1->setCurrentColor(current);
    // Cancelling leaves the panel and its recorded colour unchanged.
    if (ColorDialog1->exec() == QDialog::Accepted)
        SetPanelColor(panel, ColorDialog1->currentColor());
}

void TFormPageProperties::ButtonTextClick() { PickPanelColor(m_ui->PanelText); }
void TFormPageProperties::ButtonLinkClick() { PickPanelColor(m_ui->PanelLink); }
void TFormPageProperties::ButtonVisitedLinkClick() { PickPanelColor(m_ui->PanelVisitedLink); }
void TFormPageProperties::ButtonActiveLinkClick() { PickPanelColor(m_ui->PanelActiveLink); }
