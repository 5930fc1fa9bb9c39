/*
 * Implements the editing page's navigation lock and the web channel bridge through which the page
 * script reports to HtmlEditor. allowNextNavigation admits exactly one main-frame load, and every
 * other navigation is refused. Bridge reports that carry a load number are dropped when it no
 * longer matches the editor's current one.
 */
#include "EditPage.h"

#include "HtmlEditor.h"

#include "ui/OutsideLinks.h"

#include <cstdio>

EditPage::EditPage(QObject* parent) : QWebEnginePage(parent) {}

EditPage::EditPage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {}

bool EditPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
    // The flag is cleared on first use, so a redirect after the permitted load is refused.
    if (isMainFrame && m_allowNext) {
        m_allowNext = false;
        return true;
    }
    // Only main-frame link clicks are handed out; the page itself still refuses them.
    if (type == NavigationTypeLinkClicked && isMainFrame)
        OutsideLinks::open(url);
    // Redirects (<meta http-equiv=refresh> works without scripts), frames, form posts: never.
    return false;
}

// Returning null means a request for a new window, tab or popup opens nothing.
QWebEnginePage* EditPage::createWindow(WebWindowType) { return nullptr; }

void EditPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                        const QString& source) {
    // Only our own script runs; its errors are worth seeing while developing.
    if (level == ErrorMessageLevel)
        std::fprintf(stderr, "htmledit: %s (%s:%d)\n", qPrintable(message), qPrintable(source), line);
}

EditBridge::EditBridge(HtmlEditor* editor) : QObject(editor), m_editor(editor) {}

int EditBridge::loadId() const { return m_editor->m_loadId; }

void EditBridge::ready(int loadId) { m_editor->onReady(loadId); }

void EditBridge::stateChanged(const QVariantMap& state) { m_editor->onState(state); }

// This is forwarded without a load number check, unlike `ready` and `wordTyped`.
void EditBridge::dirtyChanged(bool dirty) { emit m_editor->dirtyChanged(dirty); }

void EditBridge::wordTyped(int loadId, int id, const QString& word, const QString& line) {
    // Reports typed in a replaced document carry the old load number and are dropped.
    if (loadId == m_editor->m_loadId)
        emit m_editor->wordTyped(id, word, line);
}
