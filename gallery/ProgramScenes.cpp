// The programs beside the folder browser: the rule manager, the search, the theme editor, the two
// importers and the tray program (its start-up question, menu and pop-ups).
#include "GalleryRoot.h"
#include "WindowScenes.h"

#include "ConfiguredOutlook.h"
#include "WabSource.h"
#include "settings/Registry.h"
#include "uInbrel.h"
#include "../themes/uMainForm.h"  // the theme list (the editor has a uMainForm.h too)
#include "uMainWizard.h"
#include "uMessageRules.h"
#include "uNewMailPopup.h"
#include "uSendReceiveCycle.h"
#include "uSideBarMenu.h"
#include "uTrayForm.h"
#include "uTrovik.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QScreen>

namespace {

// Shows the rule manager and captures the new-rule editor. Inside the editor, the move choice is
// checked, where there is one, before the two windows opened by its buttons are captured. Each of
// those is dismissed before the next click, and the editor stays open until both are done.
void RuleManager(SceneContext& scene) {
    TMessageRules window;
    scene.Show(QStringLiteral("rule-manager"), &window);
    scene.Capture(QStringLiteral("rule-editor-new"), [&] { Click(&window, "ButtonAdd"); }, [&](QWidget* editor) {
        if (auto* move = Named<QRadioButton>(editor, "RadioButtonMove"))
            move->setChecked(true);
        scene.Capture(QStringLiteral("rule-folder-picker"), [&] { Click(editor, "SpeedButton4"); });
        scene.Capture(QStringLiteral("address-picker"), [&] { Click(editor, "SpeedButton1"); });
    });
    // Editing and deleting need a selected rule, so with an empty list these two scenes are
    // skipped, and Missing does not record them.
    if (auto* list = Named<QListWidget>(&window, "CheckListBox"); list && list->count() > 0) {
        list->setCurrentRow(0);
        scene.Capture(QStringLiteral("rule-editor-edit"), [&] { Click(&window, "ButtonModify"); });
        // Capture answers the delete question with its escape, No or Cancel button, so the rule is
        // kept.
        scene.Capture(QStringLiteral("rule-delete-question"), [&] { Click(&window, "ButtonDelete"); });
    }
}

// Searching all folders for a sender containing "example" fills the window. The same window is
// then visited again under a second name, after its pages settle, to picture the results.
void Search(SceneContext& scene) {
    TFTrovik window;
    scene.Show(QStringLiteral("search"), &window);
    if (auto* all = Named<QRadioButton>(&window, "RadioButtonAllFolders"))
        all->click();
    if (auto* from = Named<QLineEdit>(&window, "EditFrom"))
        from->setText(QStringLiteral("example"));
    Click(&window, "ButtonSearch");
    scene.Visit(QStringLiteral("search-results"), &window);
}

void ThemeEditor(SceneContext& scene) {
    TThemesForm window;
    scene.Show(QStringLiteral("theme-list"), &window);
    if (auto* list = Named<QListWidget>(&window, "ListBox1"); list && list->count() > 0) {
        list->setCurrentRow(0);
        // setCurrentRow does not emit itemClicked, so the click is signalled by hand for whatever
        // the window connects to it.
        emit list->itemClicked(list->currentItem());
        scene.Visit(QStringLiteral("theme-list-selected"), &window);
        // The new-group window is captured from inside the theme editor while the editor is still
        // open.
        scene.Capture(QStringLiteral("theme-edit"), [&] { Click(&window, "ButtonEdit"); }, [&](QWidget* editor) {
            scene.Capture(QStringLiteral("theme-new-group"), [&] { Click(editor, "Button1"); });
        });
        scene.Capture(QStringLiteral("theme-delete-question"), [&] { Click(&window, "ButtonDelete"); });
    }
    // Unlike edit and delete, adding needs no selected theme, so this scene runs whether or not
    // the list is empty.
    scene.Capture(QStringLiteral("theme-add"), [&] { Click(&window, "ButtonAdd"); });
}

void ContactsImport(SceneContext& scene) {
    // FormCreate runs before Show, so the first picture already shows the window as set up by it.
    TRostraForm contacts(NewSystemWabSource(), NewConfiguredOutlookSource());
    contacts.FormCreate();
    scene.Show(QStringLiteral("contacts-import"), &contacts);
    Click(&contacts, "Button2");  // "Next": the sources found on this machine
    scene.Visit(QStringLiteral("contacts-import-sources"), &contacts);
}

// Writes the OutlookDataFile value under the import key. MailImport reads the old value with
// GetOutlookDataFile first and writes it back afterwards.
void SetOutlookDataFile(const QString& path) {
    TRegistry reg;
    reg.OpenKey(QStringLiteral("\\Software\\Morvane\\Nuvix\\Import"), true);
    reg.WriteString(QStringLiteral("OutlookDataFile"), path);
}

// The first window lives in its own block and is destroyed before the second one is built on the
// changed data file setting.
void MailImport(SceneContext& scene) {
    {
        TImportMailForm mail(NewConfiguredOutlookSource());
        mail.FormCreate();
        scene.Show(QStringLiteral("mail-import"), &mail);
        Click(&mail, "ButtonNext");
        scene.Visit(QStringLiteral("mail-import-sources"), &mail);
    }
    // A data file whose folders are none of Outlook's default folders: the window says so.
    const QString before = GetOutlookDataFile();
    SetOutlookDataFile(QStringLiteral(GALLERY_PST_WITHOUT_MAIL_FOLDERS));
    TImportMailForm mail(NewConfiguredOutlookSource());
    mail.FormCreate();
    scene.Show(QStringLiteral("mail-import-no-mail-folder"), &mail);
    // The old setting is written back while the second window still exists; the window is
    // destroyed only on return.
    SetOutlookDataFile(before);
}

void Tray(SceneContext& scene) {
    TMailServerForm form(std::make_shared<TSendReceiveCycle>());
    // FormCreate asks the start-up question itself, so it serves as the trigger. Capture dismisses
    // the question with its harmless answer.
    scene.Capture(QStringLiteral("tray-autostart-question"), [&] { form.FormCreate(); });
    // A new-mail pop-up already visible after start-up is pictured as it is. It is not a new
    // window opened by a trigger, so Capture would not see it.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* popup = qobject_cast<TNewMailPopup*>(w); popup && popup->isVisible())
            scene.Visit(QStringLiteral("tray-start-popup"), popup);
    scene.Capture(QStringLiteral("tray-new-mail-popup"), [&] { form.ShowNewMailPopup(QStringLiteral("tester"), 33); });
    scene.Capture(QStringLiteral("tray-menu"), [&] {
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // The menu opens 40 pixels in from the bottom-right corner of the screen's available area.
        form.PopupMenu()->popup(screen.bottomRight() - QPoint(40, 40));
    });
}

}  // namespace

// Each entry holds the scene name matched against the command line, the program name RunScene sets
// as display name, and the function that runs it.
QList<Scene> ProgramScenes() {
    return {{QStringLiteral("rule-manager"), QStringLiteral("siftra"), RuleManager},
            {QStringLiteral("search"), QStringLiteral("trovik"), Search},
            {QStringLiteral("theme-editor"), QStringLiteral("tintaro"), ThemeEditor},
            {QStringLiteral("contacts-import"), QStringLiteral("rostra"), ContactsImport},
            {QStringLiteral("mail-import"), QStringLiteral("inbrel"), MailImport},
            {QStringLiteral("tray"), QStringLiteral("courlen"), Tray}};
}
