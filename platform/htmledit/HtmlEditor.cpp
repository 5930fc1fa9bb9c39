/*
 * A widget that edits HTML in a QWebEngineView by driving an injected script over a web channel.
 * Each load bumps m_loadId, and the script's ready and state reports only count when they carry
 * that number. Edits issued before the page is ready are queued, then run in order after the
 * script's `start` call. Synchronous reads spin a nested QEventLoop until the script answers, the
 * page is lost, or the timeout expires. Each wait is registered in m_waits, so page loss, load
 * failure and destruction can end it early. Command numbers from EditCmd map to document command
 * names, and their status comes from the last reported state.
 */
#include "HtmlEditor.h"

#include "EditContextMenu.h"
#include "EditPage.h"
#include "HtmlTextRange.h"
#include "MailPageRequests.h"

#include <QClipboard>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QMenu>
#include <QMimeData>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEngineLoadingInfo>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

using namespace EditCmd;

// One pending nested wait. The waiting frame owns it through a shared_ptr, while m_waits and
// script callbacks hold only weak pointers. A callback arriving after the frame has returned
// therefore finds nothing to write to. `loop` is non-null only while the loop runs, `done` means
// the script answered, and `aborted` means the page was lost or the editor destroyed.
struct HtmlEditor::Wait {
    QEventLoop* loop = nullptr;
    bool done = false;
    bool aborted = false;
    QVariant value;
};

namespace {

// This timeout is shared by every editor, and setTimeoutMs changes it for all of them.
int g_timeoutMs = 60000;

// Editing command numbers and the document commands they run.
const QHash<int, QString>& editNames() {
    // Commands absent from this table, such as DeleteCells, FindText, MergeCells and SplitCell,
    // map to an empty name and are reported as NotSupported. GetBlockFmtNames shares "formatBlock"
    // with the block format commands.
    static const QHash<int, QString> names = {
        {Bold, "bold"},
        {Copy, "copy"},
        {Cut, "cut"},
        {Delete, "forwardDelete"},  // the key Del: "ab|cd" gives "abd"
        {Font, "fontName"},
        {GetBackColor, "backColor"},
        {GetBlockFmt, "formatBlock"},
        {GetBlockFmtNames, "formatBlock"},
        {GetFontName, "fontName"},
        {GetFontSize, "fontSize"},
        {GetForeColor, "foreColor"},
        {Hyperlink, "createLink"},
        {Image, "insertImage"},
        {Indent, "indent"},
        {Italic, "italic"},
        {JustifyCenter, "justifyCenter"},
        {JustifyLeft, "justifyLeft"},
        {JustifyRight, "justifyRight"},
        {OrderList, "insertOrderedList"},
        {Outdent, "outdent"},
        {Paste, "paste"},
        {Redo, "redo"},
        {RemoveFormat, "removeFormat"},
        {SelectAll, "selectAll"},
        {SetBackColor, "backColor"},
        {SetBlockFmt, "formatBlock"},
        {SetFontName, "fontName"},
        {SetFontSize, "fontSize"},
        {SetForeColor, "foreColor"},
        {Underline, "underline"},
        {Undo, "undo"},
        {Unlink, "unlink"},
        {UnorderList, "insertUnorderedList"},
    };
    return names;
}

// The table is searched by `name` to set a format, and by `tag` to report the current one.
struct BlockFormat {
    const char* name;
    const char* tag;  // empty: a list command instead
};
// Directory and menu lists have no element of their own any more and are left out.
const BlockFormat blockFormats[] = {
    {"Normal", "p"},        {"Formatted", "pre"},   {"Address", "address"},   {"Heading 1", "h1"},
    {"Heading 2", "h2"},    {"Heading 3", "h3"},    {"Heading 4", "h4"},      {"Heading 5", "h5"},
    {"Heading 6", "h6"},    {"Numbered List", ""},  {"Bulleted List", ""},    {"Definition Term", "dt"},
    {"Definition", "dd"},
};

// A script argument: a JSON value is a JavaScript literal.
QString js(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return QStringLiteral("null");
    // A lone value cannot be a JSON document, so it is wrapped in a one-element array and the
    // brackets are cut off. Example: the string a"b becomes ["a\"b"], and then "a\"b".
    const QByteArray list = QJsonDocument(QJsonArray{QJsonValue::fromVariant(value)}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(list.mid(1, list.size() - 2));
}

QString jsCallOf(const QString& object, const QString& function, const QVariantList& args) {
    QStringList parts;
    for (const QVariant& a : args)
        parts << js(a);
    // Example: object "nuvixEdit", function "exec" and arguments {"bold", invalid} give
    // nuvixEdit.exec("bold",null).
    return QStringLiteral("%1.%2(%3)").arg(object, function, parts.join(QLatin1Char(',')));
}

QString jsCall(const QString& function, const QVariantList& args = {}) {
    return jsCallOf(QStringLiteral("nuvixEdit"), function, args);
}

QString scriptFile(const char* path) {
    QFile f(QString::fromLatin1(path));
    // A missing resource makes editor construction throw rather than load a page without its
    // script.
    if (!f.open(QIODevice::ReadOnly))
        throw HtmlEditError(QStringLiteral("The editing script %1 is missing").arg(QLatin1String(path)));
    // The trailing newline keeps the end of one file from running into the start of the next when
    // they are concatenated.
    return QString::fromUtf8(f.readAll()) + QLatin1Char('\n');
}

// The text ranges upper-case by the suite's own mapping, which the page is given before them.
QString editingScript() {
    // The pieces run as one script, in this order.
    return scriptFile(":/qtwebchannel/qwebchannel.js") + scriptFile(":/htmledit/htmledit.js") +
           HtmlTextRange::caseMappingScript() + QLatin1Char('\n') + scriptFile(":/htmledit/htmlranges.js") +
           scriptFile(":/htmledit/htmltyping.js");
}

bool clipboardHasContent() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && (data->hasText() || data->hasHtml() || data->hasImage());
}

}  // namespace

// Builds the view, the channel carrying the bridge and the request filter, then a page on the
// default profile.
HtmlEditor::HtmlEditor(QWidget* parent) : QWidget(parent) {
    m_view = new QWebEngineView(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    setFocusProxy(m_view);
    m_bridge = new EditBridge(this);
    m_channel = new QWebChannel(this);
    m_channel->registerObject(QStringLiteral("bridge"), m_bridge);
    m_requests = new MailPageRequests(this);
    m_readyWatch = new QTimer(this);
    m_readyWatch->setSingleShot(true);
    m_readyWatch->setInterval(kReadyWithinMs);
    // The timeout only acts while a started load (m_loadId > 0) is neither ready nor failed.
    connect(m_readyWatch, &QTimer::timeout, this, [this] {
        if (!m_ready && !m_failed && m_loadId > 0)
            losePage(PageLoss::NotReadyInTime);
    });
    createPage(nullptr);
    // Paste status depends on the clipboard, so a clipboard change asks listeners to query the
    // status again.
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &HtmlEditor::displayChanged);
}

// The page on `profile` (the default one when null), with our settings and script.
void HtmlEditor::createPage(QWebEngineProfile* profile) {
    // The page is a child of the view.
    m_page = profile ? new EditPage(profile, m_view) : new EditPage(m_view);
    m_page->setUrlRequestInterceptor(m_requests);
    m_view->setPage(m_page);

    QWebEngineSettings* s = m_page->settings();
    // Page scripts stay off. The editing script still runs, because it is injected into the
    // application world below.
    s->setAttribute(QWebEngineSettings::JavascriptEnabled, false);  // received mail never runs script
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    // Only our script runs, so it may use the clipboard for cut, copy and paste.
    s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, true);
    s->setAttribute(QWebEngineSettings::JavascriptCanPaste, true);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    // The message's own pictures; which files may be read is the request filter's matter.
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    s->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
    s->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    s->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);

    // The script is injected at document creation on the main frame only, in the same world as the
    // channel, so it can reach `bridge` before the document's content runs.
    QWebEngineScript script;
    script.setName(QStringLiteral("nuvix-htmledit"));
    script.setSourceCode(editingScript());
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setRunsOnSubFrames(false);
    m_page->scripts().insert(script);
    m_page->setWebChannel(m_channel, QWebEngineScript::ApplicationWorld);

    connect(m_page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
        // Only a failure of the awaited file load counts, and only before the document is ready
        // and once. Waiters are woken without `aborted`, so waitUntilReady returns false.
        if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus && !m_ready && !m_failed &&
            info.url() == m_expectedUrl) {
            m_failed = true;
            for (const auto& w : m_waits)
                if (auto s = w.lock(); s && s->loop)
                    s->loop->quit();
            emit loadFailed();
        }
    });
    connect(m_page, &QWebEnginePage::renderProcessTerminated, this, [this] { losePage(PageLoss::Stopped); });
}

// The page goes, and its renderer with it (one busy laying out the document is stopped that way);
// a fresh page waits for the next document.
void HtmlEditor::losePage(PageLoss why) {
    // Incrementing the load number and setting m_failed make waitUntilReady fail at once. Aborting
    // the waits makes any pending call report that the page stopped.
    m_readyWatch->stop();
    ++m_loadId;  // a late report of the lost document is not taken for the next one's
    m_ready = false;
    m_failed = true;
    m_queue.clear();
    m_state.clear();
    for (const auto& w : m_waits)
        if (auto s = w.lock(); s && s->loop) {
            s->aborted = true;
            s->loop->quit();
        }
    EditPage* old = m_page;
    // Disconnecting first stops the old page's later signals, such as its own termination, from
    // reaching this editor again.
    old->disconnect(this);
    createPage(old->profile());
    // deleteLater is used because this can run inside the old page's own signal.
    old->deleteLater();
    emit loadFailed();
    emit displayChanged();
    emit pageLost(why);
}

void HtmlEditor::setProfile(QWebEngineProfile* profile, std::function<bool(const QString&)> accepted) {
    // The profile is only switched while no document is loaded, and only for a non-null, different
    // profile.
    if (hasDocument() || !profile || profile == m_page->profile())
        return;
    EditPage* old = m_page;
    old->disconnect(this);  // its end is no loss of a document
    createPage(profile);
    // Unlike in losePage, the old page is not inside one of its own signals here, so it can be
    // deleted at once.
    delete old;
    // The menu handler is connected on the first call only, so it keeps the `accepted` passed
    // then.
    if (m_view->contextMenuPolicy() == Qt::CustomContextMenu)
        return;
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_view, &QWidget::customContextMenuRequested, this, [this, accepted](const QPoint& pos) {
        QMenu* menu = EditContextMenu::create(m_view, accepted,
                                              [this](const QString& word) { emit addToDictionaryRequested(word); });
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(m_view->mapToGlobal(pos));
    });
}

// A nested wait still running wakes as aborted. It then sees its QPointer cleared and returns
// without touching members.
HtmlEditor::~HtmlEditor() {
    for (const auto& w : m_waits)
        if (auto s = w.lock(); s && s->loop) {
            s->aborted = true;
            s->loop->quit();
        }
}

void HtmlEditor::setTimeoutMs(int ms) { g_timeoutMs = ms; }

void HtmlEditor::setFileFolder(const QString& folder) { m_requests->setFolder(folder); }

void HtmlEditor::allowFile(const QString& path) { m_requests->allowFile(path); }

// ---- documents

void HtmlEditor::beginLoad() {
    // Reports from the document being replaced carry the old number and are ignored from now on.
    ++m_loadId;
    m_ready = false;
    m_failed = false;
    m_queue.clear();  // meant for the document being replaced
    m_state.clear();
    // This permits exactly the one navigation that the following load starts.
    m_page->allowNextNavigation();
    m_readyWatch->start();
    emit displayChanged();
}

void HtmlEditor::loadFile(const QString& path) {
    beginLoad();
    m_expectedUrl = QUrl::fromLocalFile(path);
    m_page->load(m_expectedUrl);
}

void HtmlEditor::loadHtml(const QString& html, const QUrl& baseUrl) {
    beginLoad();
    // Only file loads are matched against loadingChanged failures.
    m_expectedUrl = QUrl();
    m_page->setHtml(html, baseUrl);
}

void HtmlEditor::newDocument() { loadHtml(QStringLiteral("<html><head></head><body></body></html>")); }

void HtmlEditor::forgetFinishedWaits() {
    // Drops entries whose wait has ended or whose frame has gone.
    std::erase_if(m_waits, [](const std::weak_ptr<Wait>& w) {
        const auto s = w.lock();
        return !s || !s->loop;
    });
}

void HtmlEditor::onReady(int loadId) {
    // Stale or repeated ready reports are ignored.
    if (loadId != m_loadId || m_ready)
        return;
    m_ready = true;
    m_readyWatch->stop();
    m_page->refuseNavigation();  // our load has happened; nothing else may replace the document
    m_failed = false;
    // Text size steps 0 to 4 map to 10, 13, 16, 18 and 24 over 16. Example: step 2 gives 1.0, and
    // step 4 gives 1.5.
    m_page->setZoomFactor(QList<double>{10, 13, 16, 18, 24}.value(m_textSize, 16) / 16.0);
    // The four stored switches go to `start` before any queued edit, so queued edits run under the
    // current modes.
    m_page->runJavaScript(jsCall(QStringLiteral("start"), {m_browse, m_useBr, m_reportWords, m_spellChecking}),
                          QWebEngineScript::ApplicationWorld);
    const QStringList queued = std::exchange(m_queue, {});
    for (const QString& script : queued)
        m_page->runJavaScript(script, QWebEngineScript::ApplicationWorld);
    for (const auto& w : m_waits)
        if (auto s = w.lock(); s && s->loop)
            s->loop->quit();
    emit documentReady();
}

void HtmlEditor::onState(const QVariantMap& state) {
    // States from another load, or sent before ready, are dropped.
    if (state.value(QStringLiteral("loadId")).toInt() != m_loadId || !m_ready)
        return;
    m_state = state;
    emit displayChanged();
}

bool HtmlEditor::waitUntilReady() {
    if (m_ready)
        return true;
    // `m_loadId == 0` means no document was ever requested, so there is nothing to wait for.
    if (m_failed || m_loadId == 0)
        return false;
    QPointer<HtmlEditor> self(this);
    auto wait = std::make_shared<Wait>();
    QEventLoop loop;
    wait->loop = &loop;
    m_waits.push_back(wait);
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(g_timeoutMs);
    ++m_waiting;
    // The loop ends on ready, load failure, page loss, destruction or timeout. The result is read
    // from m_ready afterwards.
    loop.exec();
    wait->loop = nullptr;
    // After destruction, members must not be touched.
    if (!self)
        return false;
    --m_waiting;
    forgetFinishedWaits();
    return m_ready;
}

// ---- modes

// A switch of the page's script: kept for the next document, and passed on to the one shown.
void HtmlEditor::setSwitch(bool& kept, const QString& function, bool on) {
    kept = on;
    // Before ready the value is only stored, because `start` will carry it.
    if (m_ready)
        run(jsCall(function, {on}));
}

void HtmlEditor::setBrowseMode(bool on) { setSwitch(m_browse, QStringLiteral("setBrowse"), on); }

void HtmlEditor::setUseBrOnCarriageReturn(bool on) { setSwitch(m_useBr, QStringLiteral("setUseBr"), on); }

void HtmlEditor::setReportTypedWords(bool on) { setSwitch(m_reportWords, QStringLiteral("setReportWords"), on); }

void HtmlEditor::setSpellChecking(bool on) { setSwitch(m_spellChecking, QStringLiteral("setSpellChecking"), on); }

void HtmlEditor::correctTypedWord(int id, const QString& word, const QString& replacement) {
    run(jsCall(QStringLiteral("correctWord"), {id, word, replacement}));
}

void HtmlEditor::setTextSize(int step) {
    m_textSize = qBound(0, step, 4);
    // Example: step 7 is clamped to 4, which zooms to 24/16 = 1.5.
    m_page->setZoomFactor(QList<double>{10, 13, 16, 18, 24}.value(m_textSize) / 16.0);
}

// ---- commands

QVariantList HtmlEditor::commandFlags(const QString& name) const {
    // Each command's flags are a list: supported, enabled, on, mixed, value.
    return m_state.value(QStringLiteral("commands")).toMap().value(name).toList();
}

int HtmlEditor::statusOf(const QString& name) const {
    const QVariantList f = commandFlags(name);
    // A state with fewer than five flags, or none at all, counts as unsupported.
    if (!m_ready || f.size() < 5 || !f[0].toBool())
        return NotSupported;
    if (!f[1].toBool())
        return Disabled;
    // Mixed takes precedence over on, so a selection that is partly bold reports Ninched.
    if (f[3].toBool())
        return Ninched;
    return f[2].toBool() ? Latched : Enabled;
}

int HtmlEditor::queryStatus(int command) const {
    if (command == GetBlockFmtNames)
        return m_ready ? Enabled : NotSupported;
    const QString name = editNames().value(command);
    // Unmapped commands end up here.
    if (name.isEmpty())
        return NotSupported;  // table cells, the control's own find dialog
    int status = statusOf(name);
    if (command == Paste && status >= Enabled && !clipboardHasContent())
        status = Disabled;  // the page calls paste enabled whenever it is editable
    // Font is never reported as Latched or Ninched.
    if (command == Font && status > Enabled)
        status = Enabled;
    return status;
}

int HtmlEditor::queryDocumentStatus(int command) const {
    if (!m_ready)
        return NotSupported;
    switch (command) {
    case NonBreak:
        // Any enabled form of insertHTML, Latched or Ninched included, enables a non-breaking
        // space.
        return statusOf(QStringLiteral("insertHTML")) >= Enabled ? Enabled : Disabled;
    case HorizontalLine:
        // Only exactly Enabled counts here, so Latched or Ninched give Disabled.
        return statusOf(QStringLiteral("insertHorizontalRule")) == Enabled ? Enabled : Disabled;
    case JustifyNoneDoc:
    case JustifyLeftDoc:
    case JustifyCenterDoc:
    case JustifyRightDoc:
    case JustifyFullDoc: {
        if (statusOf(QStringLiteral("justifyLeft")) < Enabled)
            return Disabled;
        // This index must match the script's `alignment` report. Example: alignment 2 with
        // JustifyCenterDoc gives Latched, and JustifyLeftDoc gives Enabled.
        const int wanted = command == JustifyNoneDoc     ? 0
                           : command == JustifyLeftDoc   ? 1
                           : command == JustifyCenterDoc ? 2
                           : command == JustifyRightDoc  ? 3
                                                         : 4;
        return alignment() == wanted ? Latched : Enabled;
    }
    case BaselineFont1:
    case BaselineFont2:
    case BaselineFont3:
    case BaselineFont4:
    case BaselineFont5:
        // Example: BaselineFont3 (2143) minus 2141 gives 2, which is Latched while the text size
        // step is 2.
        return command - BaselineFont1 == m_textSize ? Latched : Enabled;
    default:
        return NotSupported;
    }
}

void HtmlEditor::execCommand(int command, const QVariant& argument) {
    if (command == SetBlockFmt) {
        const QString name = argument.toString();
        for (const BlockFormat& f : blockFormats) {
            if (name != QLatin1String(f.name))
                continue;
            // Example: "Heading 2" runs formatBlock with "<h2>", while "Bulleted List" runs
            // insertUnorderedList. A name not in the table does nothing.
            if (*f.tag)
                run(jsCall(QStringLiteral("exec"), {QStringLiteral("formatBlock"), QStringLiteral("<%1>").arg(QLatin1String(f.tag))}));
            else
                run(jsCall(QStringLiteral("exec"), {name == QLatin1String("Numbered List") ? QStringLiteral("insertOrderedList")
                                                                                          : QStringLiteral("insertUnorderedList")}));
        }
        return;
    }
    const QString name = editNames().value(command);
    // Font and the query commands from GetBackColor to GetForeColor only read values, so nothing
    // is executed for them.
    if (name.isEmpty() || command == Font || (command >= GetBackColor && command <= GetForeColor))
        return;
    run(jsCall(QStringLiteral("exec"), {name, argument}));
}

void HtmlEditor::execCommandIfEnabled(int command, const QVariant& argument) {
    const QString name = editNames().value(command);
    // The enabled check happens in the script at execution time, not against the cached state.
    if (!name.isEmpty())
        run(jsCall(QStringLiteral("execIfEnabled"), {name, argument}));
}

void HtmlEditor::execDocumentCommand(int command, const QVariant& argument) {
    switch (command) {
    case NonBreak:
        // The entity is inserted as HTML, so each call adds exactly one no-break space.
        insertHtml(QStringLiteral("&nbsp;"));  // three inserted U+00A0 would come out as NBSP, blank, NBSP
        break;
    case HorizontalLine:
        run(jsCall(QStringLiteral("exec"), {QStringLiteral("insertHorizontalRule"), argument}));
        break;
    case JustifyNoneDoc:
        run(jsCall(QStringLiteral("exec"), {QStringLiteral("justifyNone")}));
        break;
    case JustifyLeftDoc:
        run(jsCall(QStringLiteral("exec"), {QStringLiteral("justifyLeft")}));
        break;
    case JustifyCenterDoc:
        run(jsCall(QStringLiteral("exec"), {QStringLiteral("justifyCenter")}));
        break;
    case JustifyRightDoc:
        run(jsCall(QStringLiteral("exec"), {QStringLiteral("justifyRight")}));
        break;
    case JustifyFullDoc:
        run(jsCall(QStringLiteral("exec"), {QStringLiteral("justifyFull")}));
        break;
    case BaselineFont1:
    case BaselineFont2:
    case BaselineFont3:
    case BaselineFont4:
    case BaselineFont5:
        setTextSize(command - BaselineFont1);
        // Only the zoom changes here, but the latched BaselineFont entry moves, so listeners
        // re-query.
        emit displayChanged();
        break;
    default:
        break;
    }
}

QVariant HtmlEditor::commandValue(int command) const {
    if (command == GetBlockFmtNames)
        return blockFormatNames();
    const QString name = editNames().value(command);
    const QVariantList f = commandFlags(name);
    // The value is the fifth flag. It is empty when the state has none.
    const QString value = f.size() >= 5 ? f[4].toString() : QString();
    switch (command) {
    case GetFontSize: {
        bool ok = false;
        const int size = value.toInt(&ok);
        // Example: "3" gives 3, while "" or "9" give an invalid QVariant.
        return ok && size >= 1 && size <= 7 ? QVariant(size) : QVariant();
    }
    case GetBlockFmt:
        // Example: "h2" gives "Heading 2". List entries have no tag and never match, and an
        // unknown tag gives an empty string.
        for (const BlockFormat& b : blockFormats)
            if (*b.tag && value == QLatin1String(b.tag))
                return QString::fromLatin1(b.name);
        return QString();
    case GetFontName:
    case GetForeColor:
    case GetBackColor:
        return value;
    default:
        return {};
    }
}

// This is 0 (none) while no state has been reported.
int HtmlEditor::alignment() const { return m_state.value(QStringLiteral("alignment")).toInt(); }

QString HtmlEditor::selectionType() const {
    return m_ready ? m_state.value(QStringLiteral("selectionType"), QStringLiteral("None")).toString()
                   : QStringLiteral("None");
}

QString HtmlEditor::selectionText() const { return m_state.value(QStringLiteral("selectionText")).toString(); }

QString HtmlEditor::backgroundPicture() const { return m_state.value(QStringLiteral("background")).toString(); }

// ---- queued edits

void HtmlEditor::run(const QString& script) {
    // Queued scripts run after `start` in onReady, or are discarded by the next load or page loss.
    if (m_ready)
        m_page->runJavaScript(script, QWebEngineScript::ApplicationWorld);
    else
        m_queue.append(script);
}

void HtmlEditor::insertHtml(const QString& html) { run(jsCall(QStringLiteral("insertHtml"), {html})); }
void HtmlEditor::appendHtml(const QString& html) { run(jsCall(QStringLiteral("appendHtml"), {html})); }
void HtmlEditor::caretToStart() { run(jsCall(QStringLiteral("caretToStart"))); }
void HtmlEditor::caretToEnd() { run(jsCall(QStringLiteral("caretToEnd"))); }
void HtmlEditor::selectAll() { run(jsCall(QStringLiteral("selectAllText"))); }
void HtmlEditor::setTitle(const QString& title) { run(jsCall(QStringLiteral("setTitle"), {title})); }
void HtmlEditor::setBodyAttribute(const QString& name, const QString& value) {
    run(jsCall(QStringLiteral("setBodyAttribute"), {name, value}));
}
void HtmlEditor::addStyleSheet(const QString& css) { run(jsCall(QStringLiteral("addStyleSheet"), {css})); }
void HtmlEditor::clearDirty() { run(jsCall(QStringLiteral("clearDirty"))); }

// ---- synchronous reads

QVariant HtmlEditor::call(const QString& script) {
    // If the load fails, times out or never starts, this throws rather than reading a page that is
    // not ready.
    if (!waitUntilReady())
        throw HtmlEditError(QStringLiteral("The document could not be loaded into the editor"));
    QPointer<HtmlEditor> self(this);
    auto wait = std::make_shared<Wait>();
    QEventLoop loop;
    wait->loop = &loop;
    m_waits.push_back(wait);
    std::weak_ptr<Wait> weak = wait;
    // The try wrapper always returns a two-element list: [1, value] on success, or [0, message]
    // when the script throws. Example: a throwing call answers [0,"TypeError: …"], which becomes
    // HtmlEditError.
    const QString wrapped =
        QStringLiteral("(function(){try{return [1,(%1)];}catch(e){return [0,String(e)];}})()").arg(script);
    // The callback holds only a weak pointer, so an answer after this frame returned is discarded.
    m_page->runJavaScript(wrapped, QWebEngineScript::ApplicationWorld, [weak](const QVariant& v) {
        if (auto s = weak.lock()) {
            s->done = true;
            s->value = v;
            if (s->loop)
                s->loop->quit();
        }
    });
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(g_timeoutMs);
    ++m_waiting;
    // The check covers an answer that was already delivered, so the loop is not entered
    // needlessly.
    if (!wait->done)
        loop.exec();
    wait->loop = nullptr;
    if (!self)
        throw HtmlEditError(QStringLiteral("The editor was closed while it was being read"));
    --m_waiting;
    forgetFinishedWaits();
    // A timeout or load failure leaves `aborted` false, while page loss and destruction set it.
    if (!wait->done)
        throw HtmlEditError(wait->aborted ? QStringLiteral("The editor's page stopped")
                                          : QStringLiteral("The editor's page did not answer"));
    const QVariantList answer = wait->value.toList();
    if (answer.size() != 2)
        throw HtmlEditError(QStringLiteral("The editor's page gave no answer"));
    if (answer[0].toInt() != 1)
        throw HtmlEditError(QStringLiteral("The editor's page failed: %1").arg(answer[1].toString()));
    return answer[1];
}

QVariant HtmlEditor::callScript(const QString& object, const QString& function, const QVariantList& args) {
    return call(jsCallOf(object, function, args));
}

void HtmlEditor::runScript(const QString& object, const QString& function, const QVariantList& args) {
    run(jsCallOf(object, function, args));
}

QString HtmlEditor::documentHtml() { return call(jsCall(QStringLiteral("documentHtml"))).toString(); }
QString HtmlEditor::bodyHtml() { return call(jsCall(QStringLiteral("bodyHtml"))).toString(); }
HtmlEditor::Document HtmlEditor::document() {
    // Both values are read in one script run, so the HTML and the text come from the same moment.
    const QVariantList both =
        call(QStringLiteral("[%1,%2]").arg(jsCall(QStringLiteral("documentHtml")), jsCall(QStringLiteral("bodyText")))).toList();
    if (both.size() != 2)
        throw HtmlEditError(QStringLiteral("The editor's page gave no document"));
    return {both[0].toString(), both[1].toString()};
}

QString HtmlEditor::bodyText() { return call(jsCall(QStringLiteral("bodyText"))).toString(); }
QString HtmlEditor::title() { return call(jsCall(QStringLiteral("title"))).toString(); }
QString HtmlEditor::bodyAttribute(const QString& name) {
    return call(jsCall(QStringLiteral("bodyAttribute"), {name})).toString();
}
bool HtmlEditor::isDirty() { return call(jsCall(QStringLiteral("isDirty"))).toBool(); }
bool HtmlEditor::hasElement(const QString& id) { return call(jsCall(QStringLiteral("hasElement"), {id})).toBool(); }

void HtmlEditor::refreshState() {
    const QVariantMap state = call(jsCall(QStringLiteral("state"))).toMap();
    // A new load can begin during the nested wait. Its state must not be replaced by the older
    // document's.
    if (state.value(QStringLiteral("loadId")).toInt() == m_loadId) {
        m_state = state;
        emit displayChanged();
    }
}

// ---- helpers

int HtmlEditor::htmlSizeToPoints(int size) {
    static const int points[] = {8, 10, 12, 14, 18, 24, 36};
    // Out-of-range sizes are clamped. Example: 3 gives 12, 0 gives 8 and 9 gives 36.
    return points[qBound(1, size, 7) - 1];
}

int HtmlEditor::pointsToHtmlSize(int points) {
    static const int upTo[] = {8, 10, 12, 14, 18, 24};
    // The result is the first size whose point value is at least `points`. Example: 11 gives 3 (12
    // pt), 13 gives 4, and 30 gives 7.
    for (int i = 0; i < 6; ++i)
        if (points <= upTo[i])
            return i + 1;
    return 7;
}

QStringList HtmlEditor::blockFormatNames() {
    QStringList names;
    // Names are listed in table order, the same list GetBlockFmtNames returns.
    for (const BlockFormat& f : blockFormats)
        names << QString::fromLatin1(f.name);
    return names;
}
