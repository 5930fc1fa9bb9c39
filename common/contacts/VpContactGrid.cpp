/*
 * Lays the store's contacts out as cards, top to bottom in columns that run left to right,
 * scrolled only horizontally. Card and line rects are kept in content coordinates and shifted by
 * the scroll value through ToViewport for painting and hit tests. Relayout rebuilds everything
 * when the store reports a change and on resize. The current card is tracked by record ID in
 * m_current, 0 meaning none. Contacts are edited in the dialog or in place in a QLineEdit over one
 * line; every store write goes through ShowingErrors.
 */
#include "VpContactGrid.h"

#include "VpContactEditDialog.h"
#include "VpContactFields.h"
#include "core/MessageBox.h"
#include "core/ShowErrors.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>

namespace {
// kMargin pads the cards and columns; kCardGap is the vertical space between two cards.
constexpr int kMargin = 4;
constexpr int kCardGap = 8;
}  // namespace

TVpContactGrid::TVpContactGrid(QWidget* parent) : QAbstractScrollArea(parent) {
    setObjectName(QStringLiteral("VpContactGrid"));
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setBackgroundRole(QPalette::Base);
    // ExecDialog runs the edit dialog; the default runs it modally and returns its result.
    ExecDialog = [](QDialog& dialog) { return dialog.exec(); };
}

// The old store is disconnected so its change signal no longer triggers Relayout here.
void TVpContactGrid::SetDataStore(TVpContactStore* store) {
    if (m_store)
        disconnect(m_store, nullptr, this, nullptr);
    m_store = store;
    if (m_store)
        connect(m_store, &TVpContactStore::ContactsChanged, this, &TVpContactGrid::Relayout);
    Relayout();
}

QList<TVpContactGrid::Line> TVpContactGrid::CardLines(const TVpContact& contact) const {
    // The first line is the header with an empty column, so it is never edited in place; a double
    // click on it opens the dialog.
    QList<Line> lines{{QString(), contact.DisplayName(), {}}};
    for (const TVpContactField& field : VpContactFields) {
        const QString column = QLatin1String(field.column);
        if (column == QLatin1String("FirstName") || column == QLatin1String("LastName") || column == QLatin1String("Note"))
            continue;
        const QString text = contact.Text(column).simplified();
        if (text.isEmpty())
            continue;
        // A phone line gets its type caption from the matching PhoneTypeN: Phone2 with PhoneType2
        // = 7 shows "Mobile: " and the number; an unknown code shows "Phone". Empty fields get no
        // line at all.
        if (column.startsWith(QLatin1String("Phone")))
            lines.append({column, PhoneTypeCaption(contact.Fields.value(QStringLiteral("PhoneType") + column.mid(5)).toInt()) +
                                      QStringLiteral(": ") + text, {}});
        else
            lines.append({column, text, {}});
    }
    return lines;
}

void TVpContactGrid::Relayout() {
    // A pending in-place edit is dropped unstored, because the line rects it sits on are rebuilt.
    FinishInPlaceEdit(false);
    m_cards.clear();
    const int lineHeight = fontMetrics().height() + 2;
    // A column is at least three lines high even in a very low viewport.
    const int height = std::max(lineHeight * 3, viewport()->height());
    int x = kMargin, y = kMargin;
    if (m_store) {
        for (const TVpContact& contact : m_store->Contacts()) {
            Card card{contact.RecordID, {}, CardLines(contact)};
            const int cardHeight = int(card.lines.size()) * lineHeight;
            // Example: lineHeight 16, height 300: a 5-line card is 80 high and cards stack from y
            // = 4 until one would pass 300, which then starts a new column. The y > kMargin test
            // keeps a column's first card in place even when it is taller than the column.
            if (y > kMargin && y + cardHeight > height) {
                x += ColumnWidth + BarWidth + 2 * kMargin;
                y = kMargin;
            }
            card.rect = QRect(x, y, ColumnWidth - kMargin, cardHeight);
            for (int i = 0; i < card.lines.size(); ++i)
                card.lines[i].rect = QRect(x, y + i * lineHeight, ColumnWidth - kMargin, lineHeight);
            y += cardHeight + kCardGap;
            m_cards.append(std::move(card));
        }
    }
    // The content ends one column width past the last column's left edge; the scroll range is what
    // exceeds the viewport, 0 when everything fits.
    m_contentWidth = x + ColumnWidth + kMargin;
    horizontalScrollBar()->setRange(0, std::max(0, m_contentWidth - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setSingleStep(ColumnWidth / 4);
    // The current card survives a relayout if it still exists; otherwise the first card becomes
    // current, or 0 when there are none.
    if (!CardOf(m_current))
        m_current = m_cards.isEmpty() ? 0 : m_cards.first().recordId;
    viewport()->update();
}

QRect TVpContactGrid::ToViewport(const QRect& content) const { return content.translated(-horizontalScrollBar()->value(), 0); }

const TVpContactGrid::Card* TVpContactGrid::CardOf(qint64 recordId) const {
    for (const Card& c : m_cards)
        if (c.recordId == recordId)
            return &c;
    return nullptr;
}

const TVpContactGrid::Card* TVpContactGrid::CardAt(const QPoint& pos, const Line** line) const {
    for (const Card& c : m_cards) {
        if (!ToViewport(c.rect).contains(pos))
            continue;
        if (line) {
            *line = nullptr;
            for (const Line& l : c.lines)
                if (ToViewport(l.rect).contains(pos))
                    *line = &l;
        }
        return &c;
    }
    return nullptr;
}

QRect TVpContactGrid::CardRect(qint64 recordId) const {
    const Card* c = CardOf(recordId);
    return c ? ToViewport(c->rect) : QRect();
}

QRect TVpContactGrid::FieldRect(qint64 recordId, const QString& column) const {
    if (const Card* c = CardOf(recordId))
        for (const Line& l : c->lines)
            if (l.column == column)
                return ToViewport(l.rect);
    return QRect();
}

// Unknown IDs and the current ID are ignored, so CurrentChanged is emitted only on a real change.
void TVpContactGrid::SetCurrentRecordId(qint64 recordId) {
    if (!CardOf(recordId) || recordId == m_current)
        return;
    m_current = recordId;
    EnsureVisible(recordId);
    viewport()->update();
    emit CurrentChanged(recordId);
}

void TVpContactGrid::EnsureVisible(qint64 recordId) {
    const Card* c = CardOf(recordId);
    if (!c)
        return;
    QScrollBar* bar = horizontalScrollBar();
    // A card not wholly in view is scrolled to kMargin right of the viewport's left edge.
    if (c->rect.left() < bar->value() || c->rect.right() > bar->value() + viewport()->width())
        bar->setValue(c->rect.left() - kMargin);
}

// Picks the first contact, in the order Contacts() returns, whose upper-cased sort name starts
// with a character at or after the letter: with Adams, Brown, Davis in that order, C picks Davis.
// When none matches, nothing changes.
void TVpContactGrid::ScrollToLetter(QChar letter) {
    if (!m_store)
        return;
    const QChar wanted = letter.toUpper();
    for (const TVpContact& contact : m_store->Contacts()) {
        const QString name = contact.SortName().toUpper();
        if (!name.isEmpty() && name.at(0) >= wanted) {
            SetCurrentRecordId(contact.RecordID);
            // Needed again because SetCurrentRecordId returns early when the contact is already
            // current, and the card must still come into view.
            EnsureVisible(contact.RecordID);
            return;
        }
    }
}

void TVpContactGrid::paintEvent(QPaintEvent*) {
    QPainter p(viewport());
    const int offset = horizontalScrollBar()->value();
    // The bars between the columns.
    for (int x = kMargin + ColumnWidth; x < m_contentWidth; x += ColumnWidth + BarWidth + 2 * kMargin)
        p.fillRect(QRect(x - offset + kMargin - BarWidth / 2, 0, BarWidth, viewport()->height()), BarColor);
    QFont bold = font();
    bold.setBold(true);
    for (const Card& c : m_cards) {
        const QRect rect = ToViewport(c.rect);
        // Cards wholly outside the viewport are skipped.
        if (rect.right() < 0 || rect.left() > viewport()->width())
            continue;
        for (int i = 0; i < c.lines.size(); ++i) {
            const Line& line = c.lines[i];
            const QRect r = ToViewport(line.rect);
            // The header line is filled with the highlight colours for the current card and the
            // button colours otherwise.
            if (i == 0) {
                p.fillRect(r, c.recordId == m_current ? palette().highlight() : palette().button());
                p.setPen(c.recordId == m_current ? palette().highlightedText().color() : palette().buttonText().color());
                p.setFont(bold);
            } else {
                p.setPen(palette().text().color());
                p.setFont(font());
            }
            p.drawText(r.adjusted(2, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft,
                       p.fontMetrics().elidedText(line.text, Qt::ElideRight, r.width() - 4));
        }
    }
}

// The column height follows the viewport height, so cards flow anew on every resize.
void TVpContactGrid::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    Relayout();
}

// The editor sits at the old scroll position, so scrolling stores the edit and ends it.
void TVpContactGrid::scrollContentsBy(int, int) {
    FinishInPlaceEdit(true);
    viewport()->update();
}

// A click elsewhere stores a pending edit before the current card changes.
void TVpContactGrid::mousePressEvent(QMouseEvent* event) {
    FinishInPlaceEdit(true);
    if (const Card* c = CardAt(event->position().toPoint()))
        SetCurrentRecordId(c->recordId);
    QAbstractScrollArea::mousePressEvent(event);
}

void TVpContactGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    const Line* line = nullptr;
    const Card* c = CardAt(event->position().toPoint(), &line);
    if (!c)
        return;
    // The header line (empty column) or in-place editing being off sends the double click to the
    // dialog.
    if (line && !line->column.isEmpty() && AllowInPlaceEditing)
        StartInPlaceEdit(c->recordId, line->column);
    else
        EditContact(c->recordId);
}

void TVpContactGrid::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        EditContact(m_current);
        return;
    case Qt::Key_Insert:
        NewContact();
        return;
    case Qt::Key_Delete:
        DeleteCurrent();
        return;
    default:
        QAbstractScrollArea::keyPressEvent(event);
    }
}

void TVpContactGrid::contextMenuEvent(QContextMenuEvent* event) {
    if (const Card* c = CardAt(event->pos()))
        SetCurrentRecordId(c->recordId);
    QMenu menu(this);
    menu.addAction(QStringLiteral("New Contact..."), this, &TVpContactGrid::NewContact);
    menu.addAction(QStringLiteral("Edit Contact..."), this, [this] { EditContact(m_current); })->setEnabled(m_current != 0);
    menu.addAction(QStringLiteral("Delete Contact"), this, &TVpContactGrid::DeleteCurrent)->setEnabled(m_current != 0);
    menu.exec(event->globalPos());
}

// Returns the editor, or null when in-place editing is off, the contact is gone or the card has no
// line for the column; empty fields have no line and so can only be edited in the dialog.
QLineEdit* TVpContactGrid::StartInPlaceEdit(qint64 recordId, const QString& column) {
    FinishInPlaceEdit(true);
    const QRect rect = FieldRect(recordId, column);
    const TVpContact* contact = m_store ? m_store->Contact(recordId) : nullptr;
    if (!AllowInPlaceEditing || rect.isEmpty() || !contact)
        return nullptr;
    SetCurrentRecordId(recordId);
    m_editRecord = recordId;
    m_editColumn = column;
    m_editor = new QLineEdit(contact->Text(column), viewport());
    m_editor->setObjectName(QStringLiteral("InPlaceEditor"));
    m_editor->setGeometry(FieldRect(recordId, column));
    m_editor->show();
    m_editor->setFocus();
    m_editor->selectAll();
    // The filter catches Return, Enter, Escape and focus loss on the editor.
    m_editor->installEventFilter(this);
    return m_editor;
}

// The editor is detached first, so nested calls, such as Relayout run by the store's change signal
// during SetField or the queued call after focus loss, return early. It is deleted later because
// this can run inside the editor's own event; text is written only when asked, when it differs and
// when the contact still exists.
void TVpContactGrid::FinishInPlaceEdit(bool store) {
    if (!m_editor)
        return;
    QLineEdit* editor = std::exchange(m_editor, nullptr);
    const QString text = editor->text();
    editor->hide();
    editor->deleteLater();
    const TVpContact* contact = m_store ? m_store->Contact(m_editRecord) : nullptr;
    if (store && contact && contact->Text(m_editColumn) != text)
        ShowingErrors([&] { m_store->SetField(m_editRecord, m_editColumn, text); });
}

bool TVpContactGrid::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_editor) {
        if (event->type() == QEvent::KeyPress) {
            // Taken here: the editor would pass Return on to the grid, which opens the dialog.
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) {
                FinishInPlaceEdit(key != Qt::Key_Escape);
                return true;
            }
        }
        if (event->type() == QEvent::FocusOut) {
            // Deferred: the editor must not go away inside its own focus change.
            QMetaObject::invokeMethod(this, [this] { FinishInPlaceEdit(true); }, Qt::QueuedConnection);
        }
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

void TVpContactGrid::EditContact(qint64 recordId) {
    const TVpContact* contact = m_store ? m_store->Contact(recordId) : nullptr;
    if (!contact)
        return;
    TVpContactEditDialog dialog(*m_store, *contact, this);
    // The stored contact keeps the RecordID the dialog was given, with the dialog's field values.
    if (ExecDialog(dialog) == QDialog::Accepted)
        ShowingErrors([&] { m_store->PostContact(dialog.Contact()); });
}

void TVpContactGrid::NewContact() {
    // A new contact needs a connected store.
    if (!m_store || !m_store->Connected())
        return;
    TVpContactEditDialog dialog(*m_store, TVpContact{}, this);
    if (ExecDialog(dialog) != QDialog::Accepted)
        return;
    ShowingErrors([&] {
        // The card becomes current only if the store already has a card for the new ID; otherwise
        // SetCurrentRecordId ignores it.
        const qint64 id = m_store->PostContact(dialog.Contact());
        SetCurrentRecordId(id);
    });
}

void TVpContactGrid::DeleteCurrent() {
    const TVpContact* contact = m_store ? m_store->Contact(m_current) : nullptr;
    if (!contact)
        return;
    if (MessageBox::show(QStringLiteral("Delete the contact %1?").arg(contact->DisplayName()), MsgButtons::YesNo,
                         MsgIcon::Question) != MsgResult::Yes)
        return;
    // The record is deleted only after the user answers Yes.
    ShowingErrors([&] { m_store->DeleteContact(m_current); });
}
