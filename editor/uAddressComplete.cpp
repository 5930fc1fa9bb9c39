/*
 * Completes addresses in the editor's address fields. One hidden QListWidget serves all the
 * fields: each text change refills it for the edited field, records that field in m_listField and
 * places the list below its caret. One event filter watches both the fields and the list. Up or
 * Down in a field moves focus into the list, and Enter in the list, or a double-click, accepts the
 * selected entry. The same class also resizes each field to its visual line count whenever its
 * document size changes.
 */
#include "uAddressComplete.h"

#include "StrMan.h"
#include "core/CaseMap.h"
#include "store/AddressCompleteRows.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextDocument>

namespace {

constexpr int kListWidth = 250;
constexpr int kListRows = 8;  // rows shown before the list scrolls

QString withoutLineBreaks(QString text) {
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    return text;
}

}  // namespace

TAddressCompletion::TAddressCompletion(QWidget* window, const QList<QPlainTextEdit*>& fields)
    : QObject(window), m_window(window), m_fields(fields), m_list(new QListWidget(window)) {
    m_list->setObjectName(QStringLiteral("AddressSuggestionList"));
    m_list->setFixedWidth(kListWidth);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->hide();
    // The filter lets Return and Enter in the list accept the entry.
    m_list->installEventFilter(this);
    // A double-click accepts; a single click only selects (some styles activate on one click).
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { AcceptAddressSuggestion(); });

    for (QPlainTextEdit* field : m_fields) {
        field->installEventFilter(this);
        connect(field, &QPlainTextEdit::textChanged, this, [this, field] { UpdateAddressSuggestions(field); });
        connect(field->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
                [this, field] { FitAddressEditHeight(field); });
        // Each field gets its right height before its first edit.
        FitAddressEditHeight(field);
    }
}

QString TAddressCompletion::Fragment(const QString& fieldText) {
    // For example, "a@x; bo" gives "bo". A trailing ";" leaves nothing after it, so the whole text
    // is used instead.
    const QString fragment = StringManager.Trim(StringManager.TextAfterLast(QStringLiteral(";"), fieldText), false);
    return withoutLineBreaks(fragment.isEmpty() ? fieldText : fragment);
}

// For example, names "Ann", "ANN", "Bob" with fragment "an" give only "Ann", because "ANN" has the
// same upper case as "Ann". An empty fragment matches every name.
QStringList TAddressCompletion::Matches(const QStringList& names, const QString& fragment) {
    const QString prefix = CaseMap::upper(fragment);
    QStringList matches;
    QStringList seen;  // upper-cased, to list each spelling once
    for (const QString& name : names) {
        const QString upper = CaseMap::upper(name);
        if (!upper.startsWith(prefix) || seen.contains(upper))
            continue;
        seen << upper;
        matches << name;
    }
    return matches;
}

QString TAddressCompletion::AcceptedText(const QString& fieldText, const QString& choice) {
    const QString tail = choice + QStringLiteral("; ");
    if (!fieldText.contains(QLatin1Char(';')))
        return withoutLineBreaks(tail);
    const QString prefix = StringManager.TextBeforeLast(QStringLiteral(";"), fieldText);
    // Nothing before the last ";": the choice alone, rather than an empty field that loses what
    // was typed and what was chosen.
    return withoutLineBreaks(prefix.isEmpty() ? tail : prefix + QStringLiteral("; ") + tail);
}

void TAddressCompletion::UpdateAddressSuggestions(QPlainTextEdit* field) {
    const QString fragment = Fragment(field->toPlainText());
    // The list is hidden while it is refilled and moved, and shown again only when something
    // matches.
    m_list->hide();
    m_list->clear();
    m_list->addItems(Matches(AddressCompleteRows::CompletionNames(), fragment));
    m_listField = field;
    PlaceList(field);
    if (m_list->count() > 0) {
        m_list->show();
        m_list->raise();
    }
    // Focus goes back to the field, so typing continues there even after an entry was accepted
    // from the list.
    field->setFocus();
}

void TAddressCompletion::PlaceList(QPlainTextEdit* field) {
    const QPoint caret = field->viewport()->mapTo(m_window, field->cursorRect().topLeft());
    // The height fits from 1 to 8 rows. For example, 3 matches with 18-pixel rows and a 1-pixel
    // frame give 3*18+2 = 56. For 20 matches the list shows 8 rows and scrolls the rest. An empty
    // list sizes one row from the font.
    const int rows = qBound(1, m_list->count(), kListRows);
    const int rowHeight = m_list->count() > 0 ? m_list->sizeHintForRow(0) : m_list->fontMetrics().height();
    m_list->setFixedHeight(rows * rowHeight + 2 * m_list->frameWidth());
    // The offset keeps the list clear of the caret and the text being typed.
    m_list->move(caret + QPoint(20, 16));
}

void TAddressCompletion::AcceptAddressSuggestion() {
    QListWidgetItem* selected = m_list->currentItem();
    // A current item that is not selected is not accepted, nor is any entry before the list has
    // been filled for a field.
    if (!selected || !selected->isSelected() || !m_listField)
        return;
    QPlainTextEdit* field = m_listField;
    const QString text = AcceptedText(field->toPlainText(), selected->text());
    {
        // The new text goes in as one change: no suggestions for the texts in between.
        const QSignalBlocker quiet(field);
        field->setPlainText(text);
        field->moveCursor(QTextCursor::End);
    }
    // The signals were blocked, so the height and the suggestions are updated here directly.
    FitAddressEditHeight(field);
    UpdateAddressSuggestions(field);
}

int TAddressCompletion::AddressLineHeight(const QPlainTextEdit* field) { return field->fontMetrics().height(); }

void TAddressCompletion::FitAddressEditHeight(QPlainTextEdit* field) {
    // The layout counts visual lines, wrapped ones included.
    const int lines = int(field->document()->documentLayout()->documentSize().height());
    // Each line takes the font height plus one pixel. For example, 2 lines in a 15-pixel font give
    // 32, and an empty layout still gets one line, 16.
    const int client = lines > 0 ? lines * (AddressLineHeight(field) + 1) : AddressLineHeight(field) + 1;
    // For example, a document margin of 4 and a frame of 1 add 8 + 2 = 10.
    const int margins = 2 * int(field->document()->documentMargin()) + 2 * field->frameWidth();
    field->setFixedHeight(client + margins);
}

void TAddressCompletion::AddressEditKeyDown(int key) {
    // The key still moves the field's caret as usual.
    if ((key == Qt::Key_Up || key == Qt::Key_Down) && m_list->isVisible() && !m_list->hasFocus()) {
        m_list->setFocus();
        m_list->setCurrentRow(0);
    }
}

bool TAddressCompletion::SuggestionListKeyDown(int key) {
    // Returning false lets every other key reach the list as usual, such as arrows moving the
    // selection.
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    AcceptAddressSuggestion();
    return true;
}

bool TAddressCompletion::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Key presses in the list go only to SuggestionListKeyDown, which consumes Return and Enter.
    if (watched == m_list)
        return SuggestionListKeyDown(key);
    // qobject_cast gives null for any object that is not a QPlainTextEdit, which is never in
    // m_fields.
    if (m_fields.contains(qobject_cast<QPlainTextEdit*>(watched)))
        AddressEditKeyDown(key);
    return QObject::eventFilter(watched, event);
}
