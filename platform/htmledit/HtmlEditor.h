#pragma once
// The HTML editing surface of the suite (message body, signature field, theme previews): one
// widget over a web view in design mode. Only our own script touches the document; the
// document's scripts never run, and the view never navigates away from what was loaded (links
// clicked in browse mode open in the desktop's browser).
//
// Documents read no file but those inside the surface's folder (setFileFolder) or allowed one by
// one, and nothing from the network (MailPageRequests). A document that is not ready in time, or
// whose page process ends, is given up with its page (pageLost); the surface then shows nothing
// until the next document is loaded.
//
// Calls that change the document are queued in order: made before the document is ready, they
// run on it once it is. Reads wait for the answer in a local event loop and raise HtmlEditError
// when the page cannot answer. User input goes on meanwhile (holding it back loses keys already on
// their way into the page), so callers that must not run twice check isBusy(). Command states are pushed by
// the page after every change of selection or format and after every command; the getters
// answer from the last report and displayChanged() says a new one arrived.
#include "EditCommands.h"
#include "core/NuvixError.h"

#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <memory>

class QTimer;
class QWebEngineProfile;
class QWebEngineView;
class QWebChannel;
class EditBridge;
class EditPage;
class MailPageRequests;

class HtmlEditError : public NuvixError {
public:
    using NuvixError::NuvixError;
};

class HtmlEditor : public QWidget {
    Q_OBJECT
public:
    explicit HtmlEditor(QWidget* parent = nullptr);
    ~HtmlEditor() override;

    // How long a document may take to become ready before it is given up (the ready watch's
    // interval).
    static constexpr int kReadyWithinMs = 30000;
    enum class PageLoss { NotReadyInTime, Stopped };

    // ---- what documents may read
    // The folder whose files (with its subfolders') documents may show; none when empty.
    void setFileFolder(const QString& folder);
    // A file documents may show besides (a picture a person chose).
    void allowFile(const QString& path);

    // ---- documents
    // Loads an HTML file; its relative references resolve from its directory.
    void loadFile(const QString& path);
    // Loads a small document from text (up to about 2 MB); relative references resolve from
    // `baseUrl`.
    void loadHtml(const QString& html, const QUrl& baseUrl = {});
    // An empty document.
    void newDocument();
    bool isReady() const { return m_ready; }
    // Whether a document was ever asked for (reads fail at once without one).
    bool hasDocument() const { return m_loadId > 0; }
    // Waits until the current document is ready; false when it failed or the wait timed out.
    bool waitUntilReady();
    // Runs while a document is being loaded; when it runs out the document is given up.
    QTimer* readyWatch() const { return m_readyWatch; }

    // ---- modes (applied to every document as it becomes ready)
    // Browse mode: read-only, links work (they open outside). Otherwise the document is edited.
    void setBrowseMode(bool on);
    bool browseMode() const { return m_browse; }
    // Enter inserts a line break instead of a new paragraph, except inside a list.
    void setUseBrOnCarriageReturn(bool on);

    // ---- spelling as the user types
    // Moves the surface onto `profile` (QtWebEngine checks spelling per profile, see
    // SpellingProfile); only before a document is loaded. The profile must outlive the editor.
    // From then on the context menu of an underlined word offers the checker's suggestions and
    // "Add to dictionary" (addToDictionaryRequested), unless `accepted` says the word is fine after
    // all (learned since the profile was made, or of a kind the caller leaves out).
    void setProfile(QWebEngineProfile* profile, std::function<bool(const QString&)> accepted = {});
    // Underlines on or off for this surface (on by default where the profile checks spelling);
    // the documents keep no trace of the switch.
    void setSpellChecking(bool on);
    // Reports every word the user ends by typing a blank, a punctuation mark or Enter (wordTyped).
    void setReportTypedWords(bool on);
    // Replaces the typed word `id` by `replacement` when it still reads `word`: one undo step, and
    // the caret stays where the user types. Once the user undoes it, that word is not reported again
    // in this document.
    void correctTypedWord(int id, const QString& word, const QString& replacement);

    // ---- commands by number (EditCmd)
    // Status of an editing command (EditCmd::NotSupported ... Ninched) from the last report;
    // NotSupported until a document is ready.
    int queryStatus(int command) const;
    // Status of a document command (0 unsupported, 1 disabled, 3 enabled, 7 also latched).
    int queryDocumentStatus(int command) const;
    // Executes a command with an optional argument (Hyperlink: the URL; Image: the picture's URL;
    // SetFontName: the family; SetFontSize: the HTML size 1-7; SetForeColor/SetBackColor:
    // "#RRGGBB"; SetBlockFmt: one of blockFormatNames()).
    void execCommand(int command, const QVariant& argument = {});
    // The same, done only when the command is enabled at the moment it runs.
    void execCommandIfEnabled(int command, const QVariant& argument = {});
    void execDocumentCommand(int command, const QVariant& argument = {});
    // GetFontName (family), GetFontSize (HTML size 1-7, or invalid when the selection has none),
    // GetForeColor/GetBackColor ("#RRGGBB", "" for none), GetBlockFmt (a block format name, ""
    // for none), GetBlockFmtNames (QStringList).
    QVariant commandValue(int command) const;
    // Paragraph alignment at the selection: 0 none, 1 left, 2 center, 3 right, 4 justify.
    int alignment() const;
    // "None", "Caret" or "Range".
    QString selectionType() const;
    QString selectionText() const;
    // The body's background picture attribute ("" when it has none), from the last report.
    QString backgroundPicture() const;
    // Zoom: 0 smallest to 4 largest; 2 is the normal size.
    void setTextSize(int step);
    int textSize() const { return m_textSize; }

    // ---- queued edits
    void insertHtml(const QString& html);  // at the caret, replacing the selection
    void appendHtml(const QString& html);  // at the end of the body; works in browse mode too
    void caretToStart();
    void caretToEnd();
    void selectAll();
    void setTitle(const QString& title);
    // An empty value removes the attribute.
    void setBodyAttribute(const QString& name, const QString& value);
    // A style sheet after the document's own (its text is never read as markup).
    void addStyleSheet(const QString& css);
    // Starts counting changes from here (queued after the edits made so far).
    void clearDirty();

    // ---- synchronous reads
    // The whole document as HTML text (with its doctype when it has one).
    QString documentHtml();
    // The whole document and the text of its body, read in one answer (what a message is made of).
    struct Document {
        QString html;
        QString text;
    };
    Document document();
    QString bodyHtml();
    QString bodyText();
    QString title();
    QString bodyAttribute(const QString& name);
    bool isDirty();
    // Whether the document has an element with this id.
    bool hasElement(const QString& id);
    // Reads the state now instead of waiting for the next report.
    void refreshState();

    // ---- helpers
    QWebEngineView* view() const { return m_view; }
    // True while a synchronous read waits: callers refuse to close or send meanwhile.
    bool isBusy() const { return m_waiting > 0; }
    // HTML sizes 1-7 as points (8, 10, 12, 14, 18, 24, 36) and back.
    static int htmlSizeToPoints(int size);
    static int pointsToHtmlSize(int points);
    // The block formats the SetBlockFmt command knows, in menu order.
    static QStringList blockFormatNames();
    // How long a read or the readiness of a document may take before it fails.
    static void setTimeoutMs(int ms);

signals:
    void documentReady();
    // The document was given up with its page: not ready within the ready watch's interval, or its
    // page process ended (whatever the user had typed into it is gone).
    void pageLost(HtmlEditor::PageLoss why);
    void displayChanged();
    void dirtyChanged(bool dirty);
    void loadFailed();
    void addToDictionaryRequested(const QString& word);
    // `line`: the text of the word's line up to its end (it shows quoted lines and addresses).
    void wordTyped(int id, const QString& word, const QString& line);

private:
    friend class EditBridge;
    friend class HtmlTextRange;
    // A function of one of our script objects: read at once, or queued like an edit.
    QVariant callScript(const QString& object, const QString& function, const QVariantList& args);
    void runScript(const QString& object, const QString& function, const QVariantList& args);
    void createPage(QWebEngineProfile* profile);
    void losePage(PageLoss why);
    void onReady(int loadId);
    void onState(const QVariantMap& state);
    void beginLoad();
    void run(const QString& script);
    void setSwitch(bool& kept, const QString& function, bool on);
    QVariant call(const QString& script);
    QVariantList commandFlags(const QString& name) const;
    int statusOf(const QString& name) const;
    void forgetFinishedWaits();

    QWebEngineView* m_view = nullptr;
    EditPage* m_page = nullptr;
    QWebChannel* m_channel = nullptr;
    MailPageRequests* m_requests = nullptr;
    QTimer* m_readyWatch = nullptr;
    EditBridge* m_bridge = nullptr;
    QUrl m_expectedUrl;  // the file being loaded, to recognise its failure
    int m_loadId = 0;
    bool m_ready = false;
    bool m_failed = false;
    bool m_browse = false;
    bool m_useBr = false;
    bool m_reportWords = false;
    bool m_spellChecking = true;
    int m_textSize = 2;
    int m_waiting = 0;
    QStringList m_queue;  // scripts waiting for the document to be ready
    QVariantMap m_state;
    struct Wait;
    std::vector<std::weak_ptr<Wait>> m_waits;
};
