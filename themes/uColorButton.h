#pragma once
// A colour button: a swatch of the current colour with a palette of the sixteen standard colours
// and "&Other..." for any colour. Only a choice by the user reports a change.
#include <QColor>
#include <QToolButton>

class QColorDialog;

class TColorButton : public QToolButton {
    Q_OBJECT
public:
    explicit TColorButton(QWidget* parent = nullptr);

    QColor Color() const { return m_color; }
    void SetColor(const QColor& color);  // shows it; reports nothing
    // Chooses a colour as the user does and reports it.
    void ChooseColor(const QColor& color);

signals:
    void ColorChanged(const QColor& color);

private:
    void OtherColor();

    QColor m_color = Qt::black;
};
