#pragma once
// The preview of a theme: sample text on the HTML editing surface, the body styled by the
// theme's rule and showing its background picture. The editing surface is made when the preview
// is first shown; the rule and the picture set before are applied then.
#include <QColor>
#include <QPoint>
#include <QString>
#include <QWidget>

class HtmlEditor;

class TThemePreview : public QWidget {
    Q_OBJECT
public:
    explicit TThemePreview(QWidget* parent = nullptr);

    // The rule in effect from now on (whatever earlier rules said, also properties they set that
    // this rule leaves out or states emptily).
    void SetStyleRule(const QString& css);
    // An empty path, or one that names no file, shows no picture.
    void SetBackgroundPicture(const QString& path);
    // Puts the text at the end of the document.
    void InsertText(const QString& text);

    const QString& StyleRule() const { return m_css; }
    const QString& BackgroundPicture() const { return m_picture; }
    // The editing surface, once the preview has been shown.
    HtmlEditor* Editor() const { return m_editor; }
    // The colour shown at a point of the preview (what the user sees there).
    QColor ColorAt(const QPoint& local) const;

signals:
    // The mouse moved over the document / clicked it; positions on the screen and in the preview.
    void MouseMoved(const QPoint& global, const QPoint& local);
    void Clicked();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ApplyStyleRule();
    void ApplyBackgroundPicture();

    HtmlEditor* m_editor = nullptr;
    QString m_css;
    QString m_picture;
    QStringList m_pendingText;
};
