#pragma once
// TThemeEditForm: the dialog in which one theme is created or changed: name, version, author,
// group, background colour and picture, font family, size, style, weight and colour. Every style
// change is turned into the theme's rule at once and shown on sample text; OK writes the Info
// text and builds the rule once more. The dialog edits a copy: Cancel leaves the theme unchanged.
#include "uTheme.h"
#include "uThemeRecord.h"

#include <QColor>
#include <QDialog>
#include <memory>

namespace Ui {
class ThemeEditForm;
}

// The style values belong to the program, not to one dialog: a dialog starts from what the last
// one left, and showing a theme overwrites the values its rule holds.
TThemeStyle& ThemeStyleValues();

class TThemeEditForm : public QDialog {
    Q_OBJECT
public:
    explicit TThemeEditForm(const TThemeData& theme, QWidget* parent = nullptr);
    ~TThemeEditForm() override;

    // The theme as edited so far (after OK: as it is to be stored).
    const TThemeData& EditedTheme() const { return m_theme; }
    Ui::ThemeEditForm* Form() const { return ui.get(); }
    bool Picking() const { return m_picking; }

    void ShowThemeSettings();
    // Picks the colour under the mouse: what moving over the preview shows, and a click takes.
    void PickColorAt(const QColor& color, const QPoint& screenPos);
    void EditorClick();

public slots:
    void FormShow();
    void ComboBox1Change(int index);
    void ComboBox2Change(int index);
    void ComboBox3Change(int index);
    void ComboBox4Change(int index);
    void JvColorButton1Change(const QColor& color);
    void JvColorButton2Change(const QColor& color);
    void CheckBox1Click(bool checked);
    void CheckBox2Click(bool checked);
    void CheckBox3Click(bool checked);
    void SpeedButton1Click();
    void Button1Click();
    void JvFooterBtn1Click();
    void JvFooterBtn2Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void StyleChanged();
    // The colour converter: six hexadecimal digits give a colour; anything else keeps the last one.
    void ConvertColor(const QString& text);

    std::unique_ptr<Ui::ThemeEditForm> ui;
    TThemeData m_theme;
    bool m_picking = false;
    bool m_shown = false;
    QColor m_converterColor = QColor(0x00, 0xFF, 0x00);
    QString m_converterText = QStringLiteral("00FF00");
};
