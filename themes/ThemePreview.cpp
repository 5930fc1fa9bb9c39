#include "ThemePreview.h"

#include <QFileInfo>
#include <QTextEdit>
#include <QUrl>
#include <QVBoxLayout>

TThemePreview::TThemePreview(QWidget* parent) : QWidget(parent), m_view(new QTextEdit(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    m_view->setObjectName(QStringLiteral("PreviewDocument"));
    Render();
}

void TThemePreview::SetStyleRule(const QString& css) {
    m_css = css;
    m_text = Text();
    Render();
}

void TThemePreview::SetBackgroundPicture(const QString& path) {
    m_picture = path;
    m_text = Text();
    Render();
}

void TThemePreview::InsertText(const QString& text) {
    m_text = Text() + text;
    Render();
}

QString TThemePreview::Text() const { return m_view->toPlainText(); }

void TThemePreview::Render() {
    // The rule is style text, never markup: what a stored rule holds cannot add elements.
    m_view->document()->setDefaultStyleSheet(m_css);
    const bool picture = !m_picture.isEmpty() && QFileInfo(m_picture).isFile();
    QString html = QStringLiteral("<html><body");
    if (picture)
        html += QStringLiteral(" background=\"%1\"").arg(QUrl::fromLocalFile(m_picture).toString().toHtmlEscaped());
    html += u'>' + m_text.toHtmlEscaped() + QStringLiteral("</body></html>");
    m_view->setHtml(html);
}
