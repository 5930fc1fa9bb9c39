/*
 * Builds a folding panel from a caption button placed over one content widget in a zero-margin
 * vertical layout. The button toggles SetCollapsed, which swaps the arrow, hides or shows the
 * content, caps the panel's height and reports the change by signal.
 */
#include "Rollout.h"

#include <QToolButton>
#include <QVBoxLayout>

TRollout::TRollout(QWidget* parent) : QWidget(parent), m_button(new QToolButton(this)), m_layout(new QVBoxLayout(this)) {
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_button->setObjectName(QStringLiteral("CaptionButton"));
    m_button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_button->setAutoRaise(true);
    m_button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_button->setArrowType(Qt::RightArrow);
    m_layout->addWidget(m_button);
    connect(m_button, &QToolButton::clicked, this, [this] { SetCollapsed(!m_collapsed); });
    // The panel starts collapsed, so its height is capped at the caption button's height from the
    // outset.
    setMaximumHeight(CaptionHeight());
}

void TRollout::SetContent(QWidget* content) {
    if (m_content)
        m_layout->removeWidget(m_content);
    m_content = content;
    // Stretch 1 lets the content take the height that the expanded panel gets.
    m_layout->addWidget(content, 1);
    content->setVisible(!m_collapsed);
}

void TRollout::SetCaption(const QString& caption) { m_button->setText(caption); }

QString TRollout::Caption() const { return m_button->text(); }

int TRollout::CaptionHeight() const { return m_button->sizeHint().height(); }

void TRollout::SetCollapsed(bool collapsed) {
    if (collapsed == m_collapsed)
        return;
    m_collapsed = collapsed;
    m_button->setArrowType(collapsed ? Qt::RightArrow : Qt::DownArrow);
    if (m_content)
        m_content->setVisible(!collapsed);
    // Hiding the content alone would not shrink the panel; the maximum height keeps layouts from
    // giving it more than the caption.
    setMaximumHeight(collapsed ? CaptionHeight() : QWIDGETSIZE_MAX);
    if (collapsed)
        emit OnCollapse();
    else
        emit OnExpand();
}
