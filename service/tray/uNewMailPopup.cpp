/*
 * Builds the new-mail pop-up: a fixed 250×68 frameless window with a bold caption and a link.
 * Popup slides it up from below the screen's bottom right into the lowest stack slot no other open
 * pop-up holds, then closes it on a timer. Slots live in one shared set: Popup takes a slot and
 * the destructor gives it back.
 */
#include "uNewMailPopup.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <set>

namespace {
constexpr int kWidth = 250;
constexpr int kHeight = 68;
constexpr int kSlideMs = 250;

// The stack positions in use by open pop-ups (0 = lowest).
std::set<int>& usedSlots() {
    // Shared by every pop-up in the process; it holds only the slots of pop-ups shown and not yet
    // destroyed.
    static std::set<int> taken;
    return taken;
}
}  // namespace

TNewMailPopup::TNewMailPopup(const QString& title, const QString& text, Qt::Alignment alignment, int timeoutSeconds)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_text(text),
      m_timeoutMs(timeoutSeconds * 1000) {
    setObjectName(QStringLiteral("MSNPopUpNewMails"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Closing deletes the widget, so the destructor's slot release follows every close, whether
    // from the timer or from the link.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(kWidth, kHeight);
    setStyleSheet(QStringLiteral("TNewMailPopup { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
                                 "stop:0 #ffffff, stop:1 #c8daf0); border: 1px solid #004080; }"));
    setAttribute(Qt::WA_StyledBackground);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->setSpacing(0);
    auto* caption = new QLabel(title.toHtmlEscaped(), this);
    caption->setStyleSheet(QStringLiteral("font-weight: bold; color: #004080;"));
    layout->addWidget(caption);
    // The text is shown as a link; clicking it opens the mail folders. Names from the server are
    // plain text, never markup.
    QString html = text.toHtmlEscaped();
    // Escaping comes first, so the inserted <br> tags stay markup while everything from the text
    // stays literal.
    html.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    auto* body = new QLabel(QStringLiteral("<a href=\"open\">%1</a>").arg(html), this);
    body->setTextFormat(Qt::RichText);
    body->setAlignment(alignment | Qt::AlignVCenter);
    body->setWordWrap(true);
    body->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    connect(body, &QLabel::linkActivated, this, [this] {
        emit UrlClicked();
        close();
    });
    layout->addWidget(body, 1);
}

// Gives the slot back, so the next pop-up can fill the gap this one leaves.
TNewMailPopup::~TNewMailPopup() { usedSlots().erase(m_slot); }

void TNewMailPopup::Popup() {
    auto& taken = usedSlots();
    // With slots 0 and 2 taken, this pop-up stops at 1, filling the lowest gap.
    while (taken.count(m_slot))
        ++m_slot;
    taken.insert(m_slot);

    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // For an available area with right 1023 and bottom 767, slot 1 ends at (774, 632), so its
    // bottom edge (699) sits just above slot 0's top (700).
    const QPoint end(area.right() - kWidth + 1, area.bottom() - (m_slot + 1) * kHeight + 1);
    const QPoint start(end.x(), area.bottom() + 1);
    move(start);
    show();
    auto* slide = new QPropertyAnimation(this, "pos", this);
    slide->setDuration(kSlideMs);
    slide->setStartValue(start);
    slide->setEndValue(end);
    slide->start(QAbstractAnimation::DeleteWhenStopped);
    // The delay includes the slide, so the pop-up stays in place for the full timeout after
    // arriving.
    QTimer::singleShot(kSlideMs + m_timeoutMs, this, &QWidget::close);
}
