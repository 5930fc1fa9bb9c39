/*
 * Wraps ranges kept by the page's "nuvixRanges" script object. Each HtmlTextRange holds a shared
 * Handle with the range's id and the load it was made on. Every operation sends that id and its
 * arguments through HtmlEditor::callScript, which waits for the page's answer. Before each call
 * the range is checked against the editor's current load, so a range from a replaced document
 * raises HtmlEditError instead of sending its id to a new page. When the last copy drops its
 * Handle, the page's range is released if that document is still shown and ready.
 */
#include "HtmlTextRange.h"

#include "HtmlEditor.h"

#include <QPointer>
#include <QWebEngineView>

namespace {
const QString kRanges = QStringLiteral("nuvixRanges");
}

// One range of the page, released there when the last copy goes.
struct HtmlTextRange::Handle {
    // QPointer becomes null when the editor is destroyed, so later uses fail in editor() instead
    // of touching a deleted object.
    QPointer<HtmlEditor> editor;
    int id = 0;
    int loadId = 0;
    ~Handle() {
        // Release is skipped when the document was replaced or is not ready, because the id then
        // names no range in the page that would get the call.
        if (editor && editor->m_loadId == loadId && editor->isReady())
            editor->runScript(kRanges, QStringLiteral("release"), {id});
    }
};

HtmlTextRange HtmlTextRange::adopt(HtmlEditor& editor, int id) {
    auto handle = std::make_shared<Handle>();
    handle->editor = &editor;
    handle->id = id;
    // editor() compares this stamp with the editor's load id before every use.
    handle->loadId = editor.m_loadId;
    return HtmlTextRange(std::move(handle));
}

HtmlEditor& HtmlTextRange::editor() const {
    if (!m_handle || !m_handle->editor)
        throw HtmlEditError(QStringLiteral("The text range has no document"));
    if (m_handle->editor->m_loadId != m_handle->loadId)
        throw HtmlEditError(QStringLiteral("The text range belongs to a document that was replaced"));
    return *m_handle->editor;
}

QVariant HtmlTextRange::call(const QString& function, const QVariantList& args) const {
    // The range's id always goes first. A null range puts 0 here, but editor() then throws before
    // anything is sent.
    QVariantList all{m_handle ? m_handle->id : 0};
    all += args;
    return editor().callScript(kRanges, function, all);
}

HtmlTextRange HtmlTextRange::body(HtmlEditor& editor) {
    const int id = editor.callScript(kRanges, QStringLiteral("body"), {}).toInt();
    return adopt(editor, id);
}

HtmlTextRange HtmlTextRange::selection(HtmlEditor& editor, bool* hasText) {
    // The answer is [id, kind, …]. Only the kind "Text" counts as holding text, and the third
    // entry is not used here.
    const QVariantList answer = editor.callScript(kRanges, QStringLiteral("selection"), {}).toList();
    if (answer.size() != 3)
        throw HtmlEditError(QStringLiteral("The editor's page gave no selection"));
    if (hasText)
        *hasText = answer[1].toString() == QLatin1String("Text");
    return adopt(editor, answer[0].toInt());
}

HtmlTextRange HtmlTextRange::duplicate() const {
    HtmlEditor& e = editor();
    return adopt(e, call(QStringLiteral("duplicate")).toInt());
}

void HtmlTextRange::collapse(bool toStart) { call(QStringLiteral("collapse"), {toStart}); }

void HtmlTextRange::moveStartToBodyStart() { call(QStringLiteral("moveStartToBodyStart")); }

bool HtmlTextRange::findText(const QString& text, int count, int flags) {
    return call(QStringLiteral("findText"), {text, count, flags}).toBool();
}

bool HtmlTextRange::inRange(const HtmlTextRange& inner) const {
    // A null inner range answers false without asking the page.
    if (inner.isNull())
        return false;
    return call(QStringLiteral("inRange"), {inner.m_handle->id}).toBool();
}

void HtmlTextRange::select() { call(QStringLiteral("select")); }

void HtmlTextRange::scrollIntoView(bool toStart) { call(QStringLiteral("scrollIntoView"), {toStart}); }

QString HtmlTextRange::text() const { return call(QStringLiteral("text")).toString(); }

void HtmlTextRange::setText(const QString& text) { call(QStringLiteral("setText"), {text}); }

int HtmlTextRange::replaceAll(const HtmlTextRange& scope, const QString& text, int count, int flags,
                              const QString& replacement) {
    if (scope.isNull())
        return 0;
    return call(QStringLiteral("replaceAll"), {scope.m_handle->id, text, count, flags, replacement}).toInt();
}

HtmlTextRange::TextAfter HtmlTextRange::textAfter(const HtmlTextRange& scope) const {
    const QVariantList answer =
        call(QStringLiteral("textAfter"), {scope.isNull() ? 0 : scope.m_handle->id}).toList();
    TextAfter after;
    // Any other answer keeps the defaults: empty texts, offset 0 and generation 0.
    if (answer.size() == 4) {
        after.linePrefix = answer[0].toString();
        after.text = answer[1].toString();
        after.offset = answer[2].toInt();
        after.generation = answer[3].toInt();
    }
    return after;
}

bool HtmlTextRange::setTextOffsets(int start, int end, int generation) {
    // The page calls this setFlatSpan. The generation must be the one textAfter returned, and the
    // page refuses the move when the document has changed since then.
    return call(QStringLiteral("setFlatSpan"), {start, end, generation}).toBool();
}

QString HtmlTextRange::expandToWord() { return call(QStringLiteral("expandToWord")).toString(); }

QRect HtmlTextRange::screenRect() const {
    const QVariantList box = call(QStringLiteral("rect")).toList();
    if (box.size() != 4)
        return {};
    HtmlEditor& e = editor();
    const double zoom = e.view()->zoomFactor();
    // The box is multiplied by the view's zoom before its corner is mapped to the screen. At zoom
    // 1.5, the box (10, 20, 100, 16) becomes (15, 30, 150, 24) in the view.
    const QRectF inView(box[0].toDouble() * zoom, box[1].toDouble() * zoom, box[2].toDouble() * zoom,
                        box[3].toDouble() * zoom);
    return QRect(e.view()->mapToGlobal(inView.topLeft().toPoint()), inView.size().toSize());
}

int HtmlTextRange::liveCount(HtmlEditor& editor) { return editor.callScript(kRanges, QStringLiteral("count"), {}).toInt(); }

QString HtmlTextRange::caseMappingScript() {
    // Every code point whose upper case differs and keeps its UTF-16 length: the one case
    // mapping of the suite (CaseMap), so a search ignores case as the rest of the suite does.
    static const QString script = [] {
        QString pairs;
        // Every code point is scanned once, skipping the surrogate block. The static result is
        // built on first use and kept.
        for (char32_t c = 0; c <= 0x10FFFF; ++c) {
            if (c >= 0xD800 && c <= 0xDFFF)
                continue;
            const char32_t u = QChar::toUpper(c);
            // A pair is left out when only one side of it needs surrogates, so upper-casing never
            // changes a match's UTF-16 length. For example, 'a' gives the pair 97,65.
            if (u == c || QChar::requiresSurrogates(u) != QChar::requiresSurrogates(c))
                continue;
            if (!pairs.isEmpty())
                pairs += QLatin1Char(',');
            pairs += QString::number(c) + QLatin1Char(',') + QString::number(u);
        }
        // The list is flat, with lower and upper code points alternating.
        return QStringLiteral("window.nuvixUpperPairs=[%1];").arg(pairs);
    }();
    return script;
}
