#pragma once
// The preview of a theme: sample text in a document whose body carries the theme's rule and
// background picture. The rule is the text of one style element, replaced on every change, so
// the theme shown is always the one in effect.
#include <QString>
#include <QWidget>

class QTextEdit;

class TThemePreview : public QWidget {
    Q_OBJECT
public:
    explicit TThemePreview(QWidget* parent = nullptr);

    void SetStyleRule(const QString& css);
    // An empty path, or one that names no file, shows no picture.
    void SetBackgroundPicture(const QString& path);
    // Puts the text at the caret.
    void InsertText(const QString& text);

    const QString& StyleRule() const { return m_css; }
    const QString& BackgroundPicture() const { return m_picture; }
    QString Text() const;

private:
    void Render();

    QTextEdit* m_view;
    QString m_css;
    QString m_picture;
    QString m_text;
};
