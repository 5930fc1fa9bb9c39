#pragma once
// The page under the editing surface and the channel object its script reports through.
#include <QObject>
#include <QUrl>
#include <QVariantMap>
#include <QWebEnginePage>

class HtmlEditor;

// Stays on the document we loaded: every navigation but our own loads is refused; a link the
// user clicks leaves by the rule for mail pages (OutsideLinks). Pages open no windows.
class EditPage : public QWebEnginePage {
    Q_OBJECT
public:
    explicit EditPage(QObject* parent);
    EditPage(QWebEngineProfile* profile, QObject* parent);
    // The next main-frame navigation is ours.
    void allowNextNavigation() { m_allowNext = true; }
    void refuseNavigation() { m_allowNext = false; }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                  const QString& source) override;

private:
    bool m_allowNext = false;
};

// What the script calls. Its loadId is read by each new document when its channel starts, so a
// report from a document that is already being replaced is recognised and dropped.
class EditBridge : public QObject {
    Q_OBJECT
    Q_PROPERTY(int loadId READ loadId CONSTANT)
public:
    explicit EditBridge(HtmlEditor* editor);
    int loadId() const;

public slots:
    void ready(int loadId);
    void stateChanged(const QVariantMap& state);
    void dirtyChanged(bool dirty);
    void wordTyped(int loadId, int id, const QString& word, const QString& line);

private:
    HtmlEditor* m_editor;
};
