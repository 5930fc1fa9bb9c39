// The signature page of the SMTP account dialog on real QtWebEngine and the real store: the
// signature's round trip, cleared and picture-only signatures, the tool bar following the
// selection, and Enter staying in the signature.
#include "EditCommands.h"
#include "EditorProbe.h"
#include "HtmlEditor.h"
#include "MemoryPasswordStore.h"
#include "QtPrinters.h"
#include "ScreenFonts.h"
#include "ScriptedMessageBox.h"
#include "TempRoot.h"
#include "uMailDM.h"
#include "uSMTPAccount.h"

#include <QComboBox>
#include <QLineEdit>
#include <QWebEngineView>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Installs its own in-memory keyring per test, as the dialog tests do, and adds helpers that open
// an account and read back its stored signature bytes.
class SignatureTest : public ::testing::Test {
protected:
    void SetUp() override { Keyring::install(keyring); }
    void TearDown() override { Keyring::install(nullptr); }

    // Inserts an account with port 25, no password, and the given bytes as Footer, and returns the
    // new row's ID.
    qint64 Account(const QByteArray& footer) const {
        return root.exec("insert into SMTP_Account (AccountName, smtp, EMail, SmtpPort, Footer) "
                         "values ('home', 'smtp.example.org', 'jo@example.org', 25, ?)",
                         {footer});
    }
    // Opens the account in a new dialog and waits for its signature.
    std::unique_ptr<TFormSTMPAccount> Open(qint64 id) const {
        auto form = std::make_unique<TFormSTMPAccount>();
        // Points the signature file into the temporary root's work directory.
        form->FooterFile = root.workDir() + "footer.html";
        form->LoadAccount(id);
        form->show();
        EXPECT_TRUE(form->Editor()->waitUntilReady());
        return form;
    }
    void Ok(TFormSTMPAccount& form) const {
        form.findChild<QPushButton*>("ButtonOK")->click();
        // On failure, prints the text of the last message box, which usually names the reason OK
        // did not close the dialog.
        EXPECT_EQ(form.result(), QDialog::Accepted) << boxes.lastText().toStdString();
    }
    // Returns the raw stored bytes, with no decoding, so encoding and emptiness can be checked
    // directly.
    QByteArray Footer(qint64 id) const {
        return root.scalar("select Footer from SMTP_Account where ID=?", {id}).toByteArray();
    }
    // Returns nullptr for an unknown name; the tests call on the result without checking.
    QToolButton* Button(const TFormSTMPAccount& form, const char* name) const {
        return form.findChild<QToolButton*>(QString::fromLatin1(name));
    }

    TempRoot root;
    std::shared_ptr<MemoryPasswordStore> keyring = std::make_shared<MemoryPasswordStore>();
    ScriptedMessageBox boxes;
};

}  // namespace

TEST_F(SignatureTest, SignatureRoundTrips) {
    // Stored as UTF-8, and as Windows-1252 by an older program: both read as the same text.
    const QByteArray utf8 = "<html><body><p>Regards, <b>Jo</b> \xE2\x80\x93 Gr\xC3\xBC\xC3\x9F" "e</p></body></html>";
    const QByteArray cp1252 = "<html><body><p>Regards, <b>Jo</b> \x96 Gr\xFC\xDF" "e</p></body></html>";
    // Each pass inserts its own account row, so the two encodings never share a row.
    for (const QByteArray& stored : {utf8, cp1252}) {
        const qint64 id = Account(stored);
        auto form = Open(id);
        EXPECT_EQ(form->Editor()->bodyText().trimmed(), QStringLiteral("Regards, Jo \u2013 Gr\u00FC\u00DFe"));
        Ok(*form);
        // The saved bytes are read back through FooterText, so the check is made on decoded text,
        // not on raw bytes.
        const QString back = TMailDataModule::FooterText(QVariant(Footer(id)));
        EXPECT_TRUE(back.contains(QStringLiteral("Regards, <b>Jo</b> \u2013 Gr\u00FC\u00DFe"))) << back.toStdString();
        EXPECT_TRUE(back.contains("<html")) << back.toStdString();  // the whole document
    }
    // A new account starts with an empty signature, and one typed is stored.
    TFormSTMPAccount form;
    // A file name distinct from the helper's footer.html, in the same work directory.
    form.FooterFile = root.workDir() + "new.html";
    form.NewAccount();
    form.findChild<QLineEdit*>("LabeledEditSMTP")->setText("smtp.example.org");
    form.findChild<QLineEdit*>("LabeledEditEMail")->setText("jo@example.org");
    form.show();
    ASSERT_TRUE(form.Editor()->waitUntilReady());
    form.Editor()->insertHtml("<p>Typed <i>here</i></p>");
    Ok(form);
    EXPECT_TRUE(Footer(form.AccountId).contains("Typed <i>here</i>")) << Footer(form.AccountId).constData();
}

// What the user removes is removed; a signature without text but with something to see stays.
TEST_F(SignatureTest, ClearedSignatureIsStoredEmptyAndAPictureAloneIsKept) {
    // stored is the body markup. clearAll selects and deletes everything before OK. keeps says
    // whether any footer must remain. mark is the text a kept footer must contain.
    struct Case {
        const char* stored;
        bool clearAll;
        bool keeps;
        const char* mark;
    } cases[] = {
        {"<p>Regards, Jo</p>", true, false, ""},
        {"<p>&nbsp; </p><p> </p>", false, false, ""},
        {"<p><img src=\"sig.png\" alt=\"\"></p>", false, true, "<img"},
        {"<p>Jo</p><hr>", false, true, "<hr"},
        {"<table><tr><td></td></tr></table>", false, true, "<table"},
    };
    // Each case gets a fresh account and dialog, so no case sees another's edits.
    for (const Case& c : cases) {
        const qint64 id = Account(QByteArray("<html><body>") + c.stored + "</body></html>");
        auto form = Open(id);
        if (c.clearAll) {
            form->Editor()->selectAll();
            form->Editor()->execCommand(EditCmd::Delete);
        }
        Ok(*form);
        // A body of only spaces and non-breaking spaces is expected to store empty, as a cleared
        // one does. An image, a rule, or an empty table each keep the footer.
        if (c.keeps)
            EXPECT_TRUE(Footer(id).contains(c.mark)) << c.stored << " -> " << Footer(id).constData();
        else
            EXPECT_TRUE(Footer(id).isEmpty()) << c.stored << " -> " << Footer(id).constData();
    }
}

TEST_F(SignatureTest, ToolBarFollowsTheSelectionAndFormats) {
    // Whatever fonts the machine has: the box names each family once, as the surface knows it.
    const QStringList fonts = ScreenFontNames();
    // Only names made of letters and spaces are used, so the family can go into the face attribute
    // and be compared with the box text unchanged.
    const QStringList plain = fonts.filter(QRegularExpression(QStringLiteral("^[A-Za-z][A-Za-z ]*$")));
    ASSERT_FALSE(plain.isEmpty()) << fonts.join(", ").toStdString();
    const QString family = plain.last();
    const qint64 id = Account(QStringLiteral("<html><body><p>plain <b>bold</b> <font size=\"5\" face=\"%1\">big</font></p>"
                                             "<p align=\"center\">middle</p></body></html>")
                                  .arg(family)
                                  .toUtf8());
    auto form = Open(id);
    HtmlEditor& editor = *form->Editor();
    auto* fontBox = form->findChild<QComboBox*>("ComboBoxFont");
    auto* sizeBox = form->findChild<QComboBox*>("ComboBoxFontSize");
    // The box must list each screen font exactly once, matching ScreenFontNames in count.
    EXPECT_EQ(fontBox->count(), fonts.size());

    // Places the caret two characters into "bold"; refreshState then makes the tool bar read the
    // formatting at that position.
    ASSERT_TRUE(EditorProbe::caretIn(editor, "bold", 2));
    editor.refreshState();
    EXPECT_TRUE(Button(*form, "ToolButtonBold")->isChecked());
    EXPECT_TRUE(Button(*form, "ToolButtonBold")->isEnabled());
    EXPECT_FALSE(Button(*form, "ToolButtonItalic")->isChecked());

    ASSERT_TRUE(EditorProbe::caretIn(editor, "big", 1));
    editor.refreshState();
    EXPECT_EQ(sizeBox->currentText(), "18");
    EXPECT_EQ(fontBox->currentText(), family);
    EXPECT_FALSE(Button(*form, "ToolButtonBold")->isChecked());

    ASSERT_TRUE(EditorProbe::caretIn(editor, "middle", 1));
    editor.refreshState();
    EXPECT_TRUE(Button(*form, "ToolButtonCenter")->isChecked());
    EXPECT_FALSE(Button(*form, "ToolButtonLeft")->isChecked());

    // Formats apply to the selection.
    ASSERT_TRUE(EditorProbe::select(editor, "plain"));
    Button(*form, "ToolButtonItalic")->click();
    // Replacing ColorDialog avoids a real dialog; the lambda's color is applied as if the user had
    // picked it.
    form->ColorDialog = [](const QColor&, QWidget*) { return QColor(0x12, 0x34, 0x56); };
    Button(*form, "ToolButtonForecolor")->click();
    form->ColorDialog = [](const QColor&, QWidget*) { return QColor(); };  // Cancel changes nothing
    Button(*form, "ToolButtonBackcolor")->click();
    sizeBox->setCurrentIndex(sizeBox->findText("24"));
    // setCurrentIndex does not emit activated, which Qt sends only for a user choice, so the
    // signal is emitted by hand to run the size handler.
    emit sizeBox->activated(sizeBox->currentIndex());
    const QString body = editor.bodyHtml();
    EXPECT_TRUE(body.contains("<i>")) << body.toStdString();
    // Either the hex or the rgb() spelling of the chosen color is accepted.
    EXPECT_TRUE(body.contains("#123456") || body.contains("rgb(18, 52, 86)")) << body.toStdString();
    EXPECT_FALSE(body.contains("background")) << body.toStdString();
    EXPECT_TRUE(body.contains("size=\"6\"")) << body.toStdString();
    Button(*form, "ToolButtonInsertHorizontalLine")->click();
    EXPECT_TRUE(editor.bodyHtml().contains("<hr")) << editor.bodyHtml().toStdString();
}

TEST_F(SignatureTest, EnterOnTheSignaturePageBreaksTheLine) {
    const qint64 id = Account("<html><body><p>Regards</p></body></html>");
    auto form = Open(id);
    // Index 1 is the signature page, where OK is not the default button, so Enter is expected to
    // reach the editor.
    form->findChild<QTabWidget*>("PageControl1")->setCurrentIndex(1);
    // Offset 7 is just after the last letter of "Regards", so the typed newline ends that
    // paragraph's text.
    ASSERT_TRUE(EditorProbe::caretIn(*form->Editor(), "Regards", 7));
    form->Editor()->view()->setFocus();
    EditorProbe::type(*form->Editor(), "\nJo");
    // The dialog must still be open, meaning Enter did not accept it.
    EXPECT_TRUE(form->isVisible());
    // Keys reach the page on their own way, not in step with reads: wait for them.
    QString body;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (body = form->Editor()->bodyHtml()).contains("Jo"); }, 20000))
        << body.toStdString();
    // Enter is expected to add a line break inside the paragraph, seen as a br tag in the body.
    EXPECT_TRUE(body.contains("<br>")) << body.toStdString();
}
