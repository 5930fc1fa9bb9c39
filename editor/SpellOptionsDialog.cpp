/*
 * Edits and stores the user's spelling options. The dialog builds one check box for each
 * SpellOptions field and, on OK only, copies the boxes back into the caller's SpellOptions and
 * saves them. Cancel leaves the caller's struct untouched. LoadOptions and SaveOptions read and
 * write the same six keys as integers under the "Spelling" settings key, section "Options".
 * LoadOptions takes the struct's current values as defaults, so the caller must fill in the
 * defaults before calling it.
 */
#include "SpellOptionsDialog.h"

#include "SpellWords.h"
#include "core/MessageBox.h"
#include "core/NuvixError.h"
#include "settings/Registry.h"
#include "uRegUtils.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QVBoxLayout>

namespace {
// The key is built on each call rather than once at start-up.
QString settingsKey() { return NuvixSubKey(QStringLiteral("Spelling")); }
const QString kSection = QStringLiteral("Options");

// The box takes its parent from the layout's widget when it is added, so the dialog owns and
// deletes it.
QCheckBox* addBox(QVBoxLayout* layout, const char* name, const QString& text, bool on) {
    auto* box = new QCheckBox(text);
    box->setObjectName(QString::fromLatin1(name));
    box->setChecked(on);
    layout->addWidget(box);
    return box;
}
}  // namespace

TSpellOptionsDialog::TSpellOptionsDialog(SpellOptions& options, QWidget* owner) : QDialog(owner), m_options(options) {
    setObjectName(QStringLiteral("frmSpellOptions"));
    setWindowTitle(QStringLiteral("Spelling options"));
    // Blocks input only to the owner's window, not to the rest of the application.
    setWindowModality(Qt::WindowModal);
    auto* layout = new QVBoxLayout(this);
    // The "&" marks the keyboard shortcut letter of each box.
    chkLiveSpelling = addBox(layout, "chkLiveSpelling", QStringLiteral("Check spelling as you &type"), options.liveSpelling);
    chkLiveCorrect = addBox(layout, "chkLiveCorrect", QStringLiteral("&Correct common misspellings as you type"),
                            options.liveCorrect);
    chkInternet = addBox(layout, "chkInternet", QStringLiteral("Ignore &internet and e-mail addresses"), options.ignoreInternet);
    chkNumbers = addBox(layout, "chkNumbers", QStringLiteral("Ignore words with &numbers"), options.ignoreNumbers);
    chkQuoted = addBox(layout, "chkQuoted", QStringLiteral("Ignore &quoted lines (starting with \">\")"), options.ignoreQuoted);
    chkRepeated = addBox(layout, "chkRepeated", QStringLiteral("Report &repeated words"), options.reportRepeated);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &TSpellOptionsDialog::accept);
    // Cancel goes straight to QDialog::reject, so only OK copies the boxes into the caller's
    // options.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void TSpellOptionsDialog::accept() {
    // The options change before they are saved. If saving fails, the new choices still apply for
    // this run and the dialog still closes as accepted.
    m_options.liveSpelling = chkLiveSpelling->isChecked();
    m_options.liveCorrect = chkLiveCorrect->isChecked();
    m_options.ignoreInternet = chkInternet->isChecked();
    m_options.ignoreNumbers = chkNumbers->isChecked();
    m_options.ignoreQuoted = chkQuoted->isChecked();
    m_options.reportRepeated = chkRepeated->isChecked();
    try {
        SaveOptions(m_options);
    } catch (const NuvixError& e) {
        MessageBox::showError(e.text());
    }
    QDialog::accept();
}

void TSpellOptionsDialog::LoadOptions(SpellOptions& options) {
    const TRegIniFile ini(settingsKey());
    // A missing key keeps the value passed in. Any stored non-zero number counts as on, so 2 reads
    // as true and 0 as false.
    options.liveSpelling = ini.ReadInteger(kSection, QStringLiteral("LiveSpelling"), options.liveSpelling) != 0;
    options.liveCorrect = ini.ReadInteger(kSection, QStringLiteral("LiveCorrect"), options.liveCorrect) != 0;
    options.ignoreInternet = ini.ReadInteger(kSection, QStringLiteral("IgnoreInternet"), options.ignoreInternet) != 0;
    options.ignoreNumbers = ini.ReadInteger(kSection, QStringLiteral("IgnoreNumbers"), options.ignoreNumbers) != 0;
    options.ignoreQuoted = ini.ReadInteger(kSection, QStringLiteral("IgnoreQuoted"), options.ignoreQuoted) != 0;
    options.reportRepeated = ini.ReadInteger(kSection, QStringLiteral("ReportRepeated"), options.reportRepeated) != 0;
}

void TSpellOptionsDialog::SaveOptions(const SpellOptions& options) {
    TRegIniFile ini(settingsKey());
    // Each bool is stored as 1 or 0, which LoadOptions reads back unchanged.
    ini.WriteInteger(kSection, QStringLiteral("LiveSpelling"), options.liveSpelling);
    ini.WriteInteger(kSection, QStringLiteral("LiveCorrect"), options.liveCorrect);
    ini.WriteInteger(kSection, QStringLiteral("IgnoreInternet"), options.ignoreInternet);
    ini.WriteInteger(kSection, QStringLiteral("IgnoreNumbers"), options.ignoreNumbers);
    ini.WriteInteger(kSection, QStringLiteral("IgnoreQuoted"), options.ignoreQuoted);
    ini.WriteInteger(kSection, QStringLiteral("ReportRepeated"), options.reportRepeated);
}
