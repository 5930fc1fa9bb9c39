/*
 * Looks up the word at the editor's caret in a thesaurus and lets the user put a chosen word in
 * its place. LookUpInEditor widens the editor's selection to the word, keeps that range in m_word,
 * fills the lists through LookUp and opens the dialog without blocking. Row i of the meanings list
 * always shows m_meanings[i]. Choosing a meaning fills the synonyms list and "Replace with", and
 * Replace writes that text into m_word before accepting.
 */
#include "ThesaurusDialog.h"

#include "HtmlEditor.h"
#include "Thesaurus.h"
#include "core/MessageBox.h"
#include "ui_ThesaurusDialog.h"

TThesaurusDialog::TThesaurusDialog(Thesaurus& thesaurus, QWidget* owner)
    : QDialog(owner), m_ui(std::make_unique<Ui::frmThesaurus>()), m_thesaurus(thesaurus) {
    m_ui->setupUi(this);
    setWindowModality(Qt::WindowModal);
    connect(m_ui->cmdReplace, &QPushButton::clicked, this, &TThesaurusDialog::cmdReplaceClick);
    connect(m_ui->cmdLookUp, &QPushButton::clicked, this, &TThesaurusDialog::cmdLookUpClick);
    connect(m_ui->cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Clearing the list reports row -1, which showMeaning turns into an empty synonyms list.
    connect(m_ui->lstMeanings, &QListWidget::currentRowChanged, this, &TThesaurusDialog::showMeaning);
    connect(m_ui->lstSynonyms, &QListWidget::currentTextChanged, m_ui->edtReplaceWith, &QLineEdit::setText);
    auto lookUpItem = [this](QListWidgetItem* item) {
        // A meaning's first synonym stands for it.
        QString word = item->text();
        // A meaning row stands for its definition rather than for its shown text, which may carry
        // the part of speech. value() gives an empty definition for an out-of-range row, and
        // LookUp then clears the lists.
        if (item->listWidget() == m_ui->lstMeanings) {
            const int row = m_ui->lstMeanings->row(item);
            word = m_meanings.value(row).definition;
        }
        LookUp(word);
    };
    connect(m_ui->lstMeanings, &QListWidget::itemDoubleClicked, this, lookUpItem);
    connect(m_ui->lstSynonyms, &QListWidget::itemDoubleClicked, this, lookUpItem);
    m_ui->cmdReplace->setDefault(true);
}

TThesaurusDialog::~TThesaurusDialog() = default;

void TThesaurusDialog::LookUpInEditor(HtmlEditor& editor) {
    if (!m_thesaurus.isReady()) {
        MessageBox::show(m_thesaurus.error(), MsgButtons::Ok, MsgIcon::Error, windowTitle());
        return;
    }
    QString word;
    try {
        m_word = HtmlTextRange::selection(editor);
        word = m_word.expandToWord().trimmed();
        // Selecting the widened range shows the user which word would be replaced.
        m_word.select();
    } catch (const NuvixError& e) {
        MessageBox::showError(e.text());
        return;
    }
    LookUp(word);
    // open() makes the dialog window-modal and returns at once, unlike exec().
    open();
}

void TThesaurusDialog::LookUp(const QString& word) {
    m_ui->edtLookedUp->setText(word);
    m_ui->lstMeanings->clear();
    m_ui->lstSynonyms->clear();
    m_meanings.clear();
    // A blank word leaves both lists empty.
    if (word.trimmed().isEmpty())
        return;
    try {
        m_meanings = m_thesaurus.lookup(word);
    } catch (const NuvixError& e) {
        MessageBox::show(e.text(), MsgButtons::Ok, MsgIcon::Error, windowTitle());
        return;
    }
    if (m_meanings.isEmpty()) {
        m_ui->lstMeanings->addItem(NotFoundText(word));
        m_ui->lstMeanings->setEnabled(false);
        // With no meanings found, "Replace with" holds the word itself, so Replace writes back the
        // same text.
        m_ui->edtReplaceWith->setText(word);
        return;
    }
    m_ui->lstMeanings->setEnabled(true);
    for (const ThesaurusMeaning& m : m_meanings)
        m_ui->lstMeanings->addItem(m.partOfSpeech.isEmpty() ? m.definition : m.partOfSpeech + QLatin1Char(' ') + m.definition);
    // Selecting row 0 triggers showMeaning(0), which fills the synonyms list for the first
    // meaning.
    m_ui->lstMeanings->setCurrentRow(0);
}

void TThesaurusDialog::showMeaning(int row) {
    m_ui->lstSynonyms->clear();
    if (row < 0 || row >= m_meanings.size())
        return;
    m_ui->lstSynonyms->addItems(m_meanings[row].synonyms);
    m_ui->edtReplaceWith->setText(m_meanings[row].definition);
}

// The user can edit "Replace with" first, so any typed word can be looked up.
void TThesaurusDialog::cmdLookUpClick() { LookUp(m_ui->edtReplaceWith->text().trimmed()); }

void TThesaurusDialog::cmdReplaceClick() {
    const QString text = m_ui->edtReplaceWith->text().trimmed();
    // With no range, or only blanks to write, nothing changes in the editor, but the dialog still
    // closes as accepted.
    if (!m_word.isNull() && !text.isEmpty()) {
        try {
            m_word.setText(text);
        } catch (const NuvixError& e) {
            MessageBox::showError(e.text());
        }
    }
    // Resetting the range keeps a later Replace from writing into a word it no longer holds.
    m_word = {};
    accept();
}
