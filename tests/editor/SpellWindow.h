#pragma once
// A window with an editing surface and the editor's spelling on it, on a temporary root of its
// own or on one the test shares between windows.
#include "EditorProbe.h"
#include "HtmlEditor.h"
#include "ScriptedMessageBox.h"
#include "SpellCheckDialog.h"
#include "TempRoot.h"
#include "uEditorSpelling.h"
#include "ui_SpellCheckDialog.h"  // made for the tests that include this header

#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWebEngineView>
#include <QWidget>
#include <optional>

struct SpellWindow {
    std::optional<TempRoot> root;
    ScriptedMessageBox box;
    QWidget window;
    HtmlEditor* editor;
    TEditorSpelling* spelling;

    explicit SpellWindow(bool ownRoot = true) {
        if (ownRoot)
            root.emplace(false);
        editor = new HtmlEditor(&window);
        editor->setUseBrOnCarriageReturn(true);  // as in the editor window
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(editor);
        spelling = new TEditorSpelling(&window, editor);
        window.resize(640, 480);
        window.show();
    }
    bool load(const QString& body) { return EditorProbe::loadBody(*editor, body); }
    // An empty body with the caret in it, ready for keys.
    bool start() {
        if (!load(QStringLiteral("<p><br></p>")))
            return false;
        editor->view()->setFocus();
        editor->caretToStart();
        return EditorProbe::eval(*editor, QStringLiteral("true")).toBool();  // the caret is in place before any key
    }
    // Waits until the calls queued for the page so far have run (keys sent later come after them).
    void settle() { EditorProbe::eval(*editor, QStringLiteral("true")); }
    // The body's text as shown, the blanks the page keeps as no-break spaces as plain ones.
    QString text() {
        return EditorProbe::eval(*editor, QStringLiteral("document.body.innerText.replace(/\\u00a0/g, ' ')")).toString();
    }
    QString selected() { return EditorProbe::eval(*editor, QStringLiteral("getSelection().toString()")).toString(); }
    Ui::frmSpellCheck& ui() { return *spelling->SpellDialog()->ui(); }
    QString reported() { return ui().edtNotFound->text(); }
    void click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
};
