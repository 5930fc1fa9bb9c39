/*
 * Reads the language file named by the settings and sets control captions from it.
 * GetLanguageFilePath joins the configured directory and the language code, and ApplyLanguageFile
 * opens that file and passes it to the caller's callback, which then calls the per-control
 * loaders. Each loader gets its text from CaptionFor, keyed by the control's objectName within a
 * section with the given default, and applies it in the way that kind of control shows a caption.
 * A null file or control leaves the control as it is.
 */
#include "uLanguage.h"

#include "cMailListView.h"
#include "uRegUtils.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <optional>

QString GetLanguageFilePath() {
    QString path = GetLanguagePathSetting();
    // An empty setting or a path that is not an existing directory means there is no file; whether
    // the file itself exists is checked later, in ApplyLanguageFile.
    if (path.isEmpty() || !QFileInfo(path).isDir())
        return QString();
    const QString code = GetLanguageCodeSetting();
    if (code.isEmpty())
        return QString();
    // The separator is added only when it is missing, so "lang" and "lang/" with the code "en"
    // both give "lang/en".
    if (!path.endsWith(u'/'))
        path += u'/';
    return path + code;
}

bool ApplyLanguageFile(const std::function<void(const TIniFile&)>& loadCaptions) {
    const QString path = GetLanguageFilePath();
    // GetLanguageFilePath checks only the directory, so the file itself is checked here; without
    // it the callback never runs and false is returned.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    // The TIniFile lives only for this call, so the callback must not keep a reference to it.
    const TIniFile ini(path);
    loadCaptions(ini);
    return true;
}

namespace {

// The caption for `control` from the file, or nullopt when there is nothing to do.
std::optional<QString> CaptionFor(const QString& section, const TIniFile* ini, const QObject* control,
                                  const QString& defaultText) {
    if (!ini || !control)
        return std::nullopt;
    // Only a missing file or control gives nullopt; otherwise the text ReadString returns for this
    // key, given the default, is applied.
    return ini->ReadString(section, control->objectName(), defaultText);
}

// This is shared by every kind of control whose caption is set through setText.
template <typename Control>
void SetText(const QString& section, const TIniFile* ini, Control* control, const QString& defaultText) {
    if (const auto text = CaptionFor(section, ini, control, defaultText))
        control->setText(*text);
}

}  // namespace

void LoadSpeedButtonCaption(const QString& section, const TIniFile* ini, QToolButton* button, const QString& defaultText) {
    SetText(section, ini, button, defaultText);
}

void LoadButtonCaption(const QString& section, const TIniFile* ini, QAbstractButton* button, const QString& defaultText) {
    SetText(section, ini, button, defaultText);
}

void LoadCheckBoxCaption(const QString& section, const TIniFile* ini, QCheckBox* box, const QString& defaultText) {
    SetText(section, ini, box, defaultText);
}

void LoadRadioButtonCaption(const QString& section, const TIniFile* ini, QRadioButton* button, const QString& defaultText) {
    SetText(section, ini, button, defaultText);
}

void LoadLabelCaption(const QString& section, const TIniFile* ini, QLabel* label, const QString& defaultText) {
    SetText(section, ini, label, defaultText);
}

void LoadLabeledEditCaption(const QString& section, const TIniFile* ini, QLineEdit* edit, const QString& defaultText) {
    const auto text = CaptionFor(section, ini, edit, defaultText);
    if (!text)
        return;
    // Every QLabel in the edit's window is searched, and each one whose buddy is this edit gets
    // the text; an edit with no such label changes nothing.
    for (QLabel* label : edit->window()->findChildren<QLabel*>())
        if (label->buddy() == edit)
            label->setText(*text);
}

void LoadTabSheetCaption(const QString& section, const TIniFile* ini, QWidget* page, const QString& defaultText) {
    const auto text = CaptionFor(section, ini, page, defaultText);
    if (!text)
        return;
    // The page's parent is the tab widget's internal stack; the tab widget is further up.
    for (QWidget* w = page->parentWidget(); w; w = w->parentWidget())
        if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
            // indexOf returns -1 when the page is not a page of this tab widget, and the loop then
            // keeps climbing to an outer one.
            const int index = tabs->indexOf(page);
            if (index >= 0) {
                tabs->setTabText(index, *text);
                return;
            }
        }
}

void LoadGroupBoxCaption(const QString& section, const TIniFile* ini, QGroupBox* box, const QString& defaultText) {
    // A group box shows its caption as its title, so it cannot use SetText.
    if (const auto text = CaptionFor(section, ini, box, defaultText))
        box->setTitle(*text);
}

void LoadActionCaption(const QString& section, const TIniFile* ini, QAction* action, const QString& defaultText) {
    SetText(section, ini, action, defaultText);
}

void LoadColumnCaption(const QString& section, const TIniFile* ini, TMailListView* list, const QString& defaultText,
                       int column) {
    // Besides the null checks, the column must exist, because SetColumnCaption does not check the
    // index.
    if (!ini || !list || column < 0 || column >= list->ColumnCount())
        return;
    // For a list named "MailList" and column 4 the key is "MailList4"; a text containing ";" sets
    // the date captions rather than this column's text.
    list->SetColumnCaption(ini->ReadString(section, list->objectName() + QString::number(column), defaultText), column);
}
