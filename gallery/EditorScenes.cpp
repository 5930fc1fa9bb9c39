// The message editor: a new message, a reply, a stored draft and a message viewed, with the
// dialogs of its menus, the default-client question and the question on closing unsaved work; a
// message beyond what the surface lays out, and what the window says when its page stops.
#include "GalleryRoot.h"
#include "GallerySamples.h"
#include "WindowScenes.h"

#include "HtmlEditor.h"
#include "uMailDM.h"
#include "../editor/uMainForm.h"  // the editor window (the theme editor has a uMainForm.h too)
#include "uRegUtils.h"
#include "uViewModeActions.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QToolButton>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <csignal>
#include <memory>

namespace {

std::unique_ptr<TEditorForm> OpenEditor(TMailDataModule& data, const QString& argument) {
    auto form = std::make_unique<TEditorForm>(&data);
    form->FormCreate({argument});
    if (form->Terminated())
        return nullptr;
    form->show();
    if (form->Editor()->hasDocument())
        form->Editor()->waitUntilReady();
    return form;
}

void Trigger(const TEditorForm& form, const char* action) {
    if (auto* a = form.findChild<QAction*>(QLatin1String(action)))
        a->trigger();
}

void Editor(SceneContext& scene) {
    GalleryRoot& root = scene.Root();
    TMailDataModule data;
    if (auto form = OpenEditor(data, QStringLiteral("/nm"))) {
        scene.Show(QStringLiteral("editor-new"), form.get());
        form->findChild<QLineEdit*>(QStringLiteral("SubjectEdit"))->setText(QStringLiteral("Ausflug am Samstag"));
        form->Editor()->insertHtml(QStringLiteral("<p>Wer kommt mit auf den Pilatus? Ich bringe den Proviant mit.</p>"));
        scene.Capture(QStringLiteral("editor-close-question"), [&] { Trigger(*form, "MenuItemExit"); });
    }
    if (auto form = OpenEditor(data, QStringLiteral("/rp=%1").arg(root.HtmlMailId()))) {
        scene.Show(QStringLiteral("editor-reply"), form.get());
        // The page under the text stops: the window says so and starts over with an empty text.
        scene.Capture(QStringLiteral("editor-page-stopped"),
                      [&] { ::kill(pid_t(form->Editor()->view()->page()->renderProcessPid()), SIGKILL); });
        form->SkipCloseQuestion = true;
    }
    // A message beyond what the surface lays out comes in as its text.
    const QString letter = root.dir() + QStringLiteral("/too-complex.eml");
    if (QFile file(letter); file.open(QIODevice::WriteOnly) && file.write(GallerySamples::TooComplexLetter()) > 0) {
        file.close();
        if (auto form = OpenEditor(data, letter)) {
            scene.Show(QStringLiteral("editor-too-complex"), form.get());
            form->SkipCloseQuestion = true;
        }
    }
    if (auto form = OpenEditor(data, QStringLiteral("/ed=%1").arg(root.DraftMailId()))) {
        scene.Show(QStringLiteral("editor-draft"), form.get());
        // A word the dictionary does not know, for the spelling dialog.
        form->Editor()->caretToEnd();
        form->Editor()->insertHtml(QStringLiteral("<p>Wir freuen uns auf ein baldiges Treffen, recieve.</p>"));
        form->Editor()->caretToStart();
        scene.Capture(QStringLiteral("editor-find"), [&] { Trigger(*form, "Search1"); });
        scene.Capture(QStringLiteral("editor-replace"), [&] { Trigger(*form, "Replase1"); });
        scene.Capture(QStringLiteral("editor-spelling"), [&] { Trigger(*form, "MenuItemSpelling"); });
        scene.Capture(QStringLiteral("editor-thesaurus"), [&] { Trigger(*form, "hesaurus1"); });
        scene.Capture(QStringLiteral("editor-spelling-options"), [&] { Trigger(*form, "Setup1"); });
        scene.Capture(QStringLiteral("editor-hyperlink"), [&] { Trigger(*form, "MenuItemInsertHyperlink"); });
        scene.Capture(QStringLiteral("editor-page-properties"), [&] { Trigger(*form, "MenuItemPageProperties"); });
        scene.Capture(QStringLiteral("editor-html-source"), [&] { Trigger(*form, "MenuItemSource"); });
        form->SkipCloseQuestion = true;
    }
    if (auto form = OpenEditor(data, QStringLiteral("/pr=%1").arg(root.AttachmentMailId()))) {
        scene.Show(QStringLiteral("editor-view"), form.get());
        form->findChild<QToolButton*>(QStringLiteral("AttachmentsJvRolloutButton"))->click();
        scene.Visit(QStringLiteral("editor-view-attachments"), form.get());
        SetShowDefOption(1);
        scene.Capture(QStringLiteral("default-client-question"),
                      [&] { form->ViewModeActions()->AskDefaultClientQuestion(); });
        SetShowDefOption(0);
    }
}

}  // namespace

QList<Scene> EditorScenes() {
    return {{QStringLiteral("editor"), QStringLiteral("quillory"), Editor}};
}
