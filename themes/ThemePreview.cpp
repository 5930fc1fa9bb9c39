#include "ThemePreview.h"

#include "HtmlEditor.h"

#include <QDir>
#include <QFileInfo>
#include <QMouseEvent>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineView>

namespace {

// Every property a theme's rule can set, back to its initial value: the rule that follows in the
// same sheet wins where it states a value, and a value the browser drops (an empty family) falls
// back here instead of to an earlier theme's.
const QString ResetRule = QStringLiteral(
    "body { background-color: initial; background-repeat: initial; background-position: initial; "
    "font-family: initial; font-size: initial; background-attachment: initial; left: initial; clip: initial; "
    "font-style: initial; color: initial; font-weight: initial }\n");

}  // namespace

TThemePreview::TThemePreview(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void TThemePreview::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_editor)
        return;
    m_editor = new HtmlEditor(this);
    m_editor->setObjectName(QStringLiteral("PreviewEditor"));
    layout()->addWidget(m_editor);
    // A document of local origin, so the picture (a local file) may be shown.
    m_editor->loadHtml(QStringLiteral("<html><head></head><body></body></html>"),
                       QUrl::fromLocalFile(QDir::tempPath() + u'/'));
    ApplyStyleRule();
    ApplyBackgroundPicture();
    for (const QString& text : std::exchange(m_pendingText, {}))
        InsertText(text);
    if (QWidget* proxy = m_editor->view()->focusProxy())
        proxy->installEventFilter(this);
    m_editor->view()->installEventFilter(this);
}

void TThemePreview::SetStyleRule(const QString& css) {
    m_css = css;
    ApplyStyleRule();
}

void TThemePreview::SetBackgroundPicture(const QString& path) {
    m_picture = path;
    ApplyBackgroundPicture();
}

void TThemePreview::InsertText(const QString& text) {
    if (!m_editor) {
        m_pendingText.append(text);
        return;
    }
    m_editor->caretToEnd();
    m_editor->insertHtml(text.toHtmlEscaped());
}

void TThemePreview::ApplyStyleRule() {
    if (m_editor)
        m_editor->addStyleSheet(ResetRule + m_css);
}

void TThemePreview::ApplyBackgroundPicture() {
    if (!m_editor)
        return;
    const bool picture = !m_picture.isEmpty() && QFileInfo(m_picture).isFile();
    if (picture)
        m_editor->allowFile(QFileInfo(m_picture).absoluteFilePath());  // the page shows no other file
    m_editor->setBodyAttribute(QStringLiteral("background"),
                               picture ? QUrl::fromLocalFile(QFileInfo(m_picture).absoluteFilePath()).toString() : QString());
}

QColor TThemePreview::ColorAt(const QPoint& local) const {
    if (!m_editor)
        return {};
    const QImage image = m_editor->view()->grab().toImage();
    const QPoint at = m_editor->view()->mapFrom(this, local);
    return image.valid(at) ? image.pixelColor(at) : QColor();
}

bool TThemePreview::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseMove) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        emit MouseMoved(mouse->globalPosition().toPoint(), mapFromGlobal(mouse->globalPosition().toPoint()));
    } else if (event->type() == QEvent::MouseButtonRelease) {
        emit Clicked();
    }
    return QWidget::eventFilter(watched, event);
}
