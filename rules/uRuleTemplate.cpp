/*
 * Edits one mail rule in a modal dialog and writes it back to the store. LoadRule reads a
 * TMailFilter and ShowRule copies it into the widgets. Button1Click checks the target folder of a
 * move or copy, then SaveRule passes the widget contents to RuleRows::SaveRule. The returned ID is
 * kept so a later save reaches the same row. The folder and address pickers are created on first
 * use and reused. The folder ID, rule ID, execute order and colour live in fields rather than
 * widgets, so ClearFields leaves the folder ID and execute order as they are.
 */
#include "uRuleTemplate.h"

#include "LineBreaks.h"
#include "core/MessageBox.h"
#include "store/FolderRows.h"
#include "store/RuleRows.h"
#include "uDataUtilities.h"
#include "uPickAdress.h"
#include "uSelectFolder.h"
#include "ui_uRuleTemplate.h"

#include <QColorDialog>
#include <QMouseEvent>
#include <QStyle>

namespace {

// Condition edits hold whole address lists; QLineEdit would cut them at 32767 characters.
constexpr int ConditionMaxLength = std::numeric_limits<int>::max();

// Unpacks the store's colour integer: the low byte is red, the next green, the next blue. For
// example, 0x123456 gives red 0x56, green 0x34 and blue 0x12; higher bits are dropped.
QColor ColorOfValue(qint64 value) {
    return QColor(int(value & 0xFF), int(value >> 8 & 0xFF), int(value >> 16 & 0xFF));
}

// Inverse of ColorOfValue, so a colour read from the panel and written back keeps its stored
// integer.
qint64 ValueOfColor(const QColor& c) { return qint64(c.red()) | qint64(c.green()) << 8 | qint64(c.blue()) << 16; }

}  // namespace

TRuleTemplate::TRuleTemplate(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::RuleTemplate>()) {
    ui->setupUi(this);
    for (QLineEdit* edit : {ui->Edit1, ui->Edit2, ui->Edit3, ui->Edit4})
        edit->setMaxLength(ConditionMaxLength);
    ui->SpeedButton4->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    // The panel is a plain widget with no clicked signal; eventFilter turns a left-button release
    // on it into PanelColorClick.
    ui->PanelColor->installEventFilter(this);
    m_colorDialog = new QColorDialog(this);
    m_colorDialog->setObjectName(QStringLiteral("ColorDialog"));
    m_colorDialog->setOption(QColorDialog::DontUseNativeDialog);

    connect(ui->Button1, &QPushButton::clicked, this, &TRuleTemplate::Button1Click);
    connect(ui->Button2, &QPushButton::clicked, this, &TRuleTemplate::Button2Click);
    connect(ui->SpeedButton1, &QToolButton::clicked, this, &TRuleTemplate::SpeedButton1Click);
    connect(ui->SpeedButton2, &QToolButton::clicked, this, &TRuleTemplate::SpeedButton2Click);
    connect(ui->SpeedButton3, &QToolButton::clicked, this, &TRuleTemplate::SpeedButton3Click);
    connect(ui->SpeedButton4, &QToolButton::clicked, this, &TRuleTemplate::SpeedButton4Click);
    connect(ui->CheckBoxKnown, &QCheckBox::clicked, this, &TRuleTemplate::CheckBoxKnownClick);
    connect(ui->CheckBoxUnKnown, &QCheckBox::clicked, this, &TRuleTemplate::CheckBoxUnKnownClick);
    // Checked by the user or by SetAction alike: the folder choice belongs to move and copy only.
    for (QRadioButton* radio : {ui->RadioButtonMove, ui->RadioButtonCopy, ui->RadioButtonDelete, ui->RadioButtonColor})
        connect(radio, &QRadioButton::toggled, this, [this] {
            // toggled fires for the button being unchecked as well as the one being checked. Every
            // call reads the current state, so the last call leaves the picker matching the chosen
            // action.
            SetFolderPickerVisible(ui->RadioButtonMove->isChecked() || ui->RadioButtonCopy->isChecked());
        });
    // Starts with black (value 0) so m_color and the panel agree before any rule is shown.
    SetColorValue(0);
}

TRuleTemplate::~TRuleTemplate() = default;

// Parented to the dialog, so Qt deletes it with the dialog. Because it is reused, its last
// selection persists between rules.
TSelectFolder* TRuleTemplate::GetFolderPicker() {
    if (!m_folderPicker) {
        m_folderPicker = new TSelectFolder(this);
        m_folderPicker->setObjectName(QStringLiteral("FolderPicker"));
    }
    return m_folderPicker;
}

TPickAdress* TRuleTemplate::GetAddressPicker() {
    if (!m_addressPicker) {
        m_addressPicker = new TPickAdress(this);
        m_addressPicker->setObjectName(QStringLiteral("AddressPicker"));
    }
    return m_addressPicker;
}

// m_folderId, m_executeOrder and Label5 are left untouched, so the previous folder choice carries
// into the new rule.
void TRuleTemplate::ResetForNewRule() {
    m_ruleId = -1;
    ClearFields();
}

// Returns NoStore before any field changes. m_loadedRule is replaced on every call, even when
// LoadById then fails.
TRuleTemplate::TLoadResult TRuleTemplate::LoadRule(int ruleId) {
    if (!MailDatabase())
        return TLoadResult::NoStore;
    m_loadedRule = std::make_unique<TMailFilter>();
    if (!m_loadedRule->LoadById(ruleId))
        return TLoadResult::NoSuchRule;
    ShowRule(*m_loadedRule);
    return TLoadResult::Loaded;
}

// Move is the fallback when no radio button is checked.
int TRuleTemplate::GetAction() const {
    if (ui->RadioButtonCopy->isChecked())
        return actCopy;
    if (ui->RadioButtonDelete->isChecked())
        return actDelete;
    if (ui->RadioButtonColor->isChecked())
        return actColor;
    return actMove;
}

// An action value outside the four known ones leaves whichever radio button was checked before.
void TRuleTemplate::SetAction(int action) {
    switch (action) {
    case actMove: ui->RadioButtonMove->setChecked(true); break;
    case actCopy: ui->RadioButtonCopy->setChecked(true); break;
    case actDelete: ui->RadioButtonDelete->setChecked(true); break;
    case actColor: ui->RadioButtonColor->setChecked(true); break;
    default: break;
    }
}

// m_folderId is set even if the picker cannot select that ID; the label shows whatever name the
// picker then reports.
void TRuleTemplate::SetFolder(int folderId) {
    m_folderId = folderId;
    TSelectFolder* picker = GetFolderPicker();
    picker->SelectFolderById(folderId);
    ui->Label5->setText(picker->GetSelectedName());
}

void TRuleTemplate::SetFolderPickerVisible(bool visible) {
    ui->SpeedButton4->setVisible(visible);
    ui->Label5->setVisible(visible);
}

void TRuleTemplate::SetColorValue(qint64 value) {
    m_color = value;
    QPalette palette = ui->PanelColor->palette();
    palette.setColor(QPalette::Window, ColorOfValue(value));
    ui->PanelColor->setPalette(palette);
}

// The typed sender is ignored while a sender flag is set, so the edit is off then.
void TRuleTemplate::UpdateFromEdit() {
    // Edit1 holds the From condition, so checking either sender flag disables the From field.
    ui->Edit1->setEnabled(!ui->CheckBoxKnown->isChecked() && !ui->CheckBoxUnKnown->isChecked());
}

void TRuleTemplate::ClearFields() {
    for (QLineEdit* edit : {ui->EditRuleName, ui->Edit4, ui->Edit2, ui->Edit1, ui->Edit3})
        edit->clear();
    ui->Memo1->clear();
    ui->MemoDescription->clear();
    // Checking Move fires the toggled handler, which shows the folder picker again.
    SetAction(actMove);
    ui->CheckBoxKnown->setChecked(false);
    ui->CheckBoxUnKnown->setChecked(false);
    SetColorValue(0);
    UpdateFromEdit();
}

// m_ruleId is assigned last, after every widget has been filled from the rule.
void TRuleTemplate::ShowRule(TMailFilter& rule) {
    ui->EditRuleName->setText(rule.RuleName);
    m_executeOrder = rule.ExecuteOrder;
    ui->Edit4->setText(rule.Subject);
    ui->Edit2->setText(rule.To);
    ui->Edit1->setText(rule.From);
    ui->Edit3->setText(rule.CC);
    // Body is stored with CR LF line breaks and shown with LF; SaveRule converts it back with
    // WithCrLf.
    ui->Memo1->setPlainText(WithLf(rule.Body));
    ui->MemoDescription->setPlainText(rule.GetDescription().join(u'\n'));
    SetAction(rule.Action);
    // Runs for every action, including delete and colour, so m_folderId always follows the loaded
    // rule.
    SetFolder(rule.Folder);
    ui->CheckBoxKnown->setChecked(rule.SenderKnown);
    ui->CheckBoxUnKnown->setChecked(rule.SenderUnknown);
    SetColorValue(rule.Color);
    UpdateFromEdit();
    m_ruleId = rule.ID;
}

// clicked is emitted only for user clicks, not for setChecked, so clearing the other box does not
// re-enter these handlers.
void TRuleTemplate::CheckBoxKnownClick() {
    if (ui->CheckBoxKnown->isChecked())
        ui->CheckBoxUnKnown->setChecked(false);
    UpdateFromEdit();
}

void TRuleTemplate::CheckBoxUnKnownClick() {
    if (ui->CheckBoxUnKnown->isChecked())
        ui->CheckBoxKnown->setChecked(false);
    UpdateFromEdit();
}

// The picker writes into the given edit only while it is open; the target is reset afterwards so a
// later exec cannot touch this field.
void TRuleTemplate::PickAddressInto(QLineEdit* edit) {
    TPickAdress* picker = GetAddressPicker();
    picker->SetTargetEdit(edit);
    picker->exec();
    picker->SetTargetEdit(nullptr);
}

void TRuleTemplate::SpeedButton1Click() { PickAddressInto(ui->Edit1); }
void TRuleTemplate::SpeedButton2Click() { PickAddressInto(ui->Edit2); }
void TRuleTemplate::SpeedButton3Click() { PickAddressInto(ui->Edit3); }

// Cancelling, or accepting with nothing selected, keeps the previous folder and label.
void TRuleTemplate::SpeedButton4Click() {
    TSelectFolder* picker = GetFolderPicker();
    if (picker->exec() != QDialog::Accepted)
        return;
    const QVariant id = picker->GetSelectedId();
    if (id.isNull())
        return;
    ui->Label5->setText(picker->GetSelectedName());
    m_folderId = id.toInt();
}

// The dialog opens on the current colour; an invalid result leaves m_color unchanged.
void TRuleTemplate::PanelColorClick() {
    m_colorDialog->setCurrentColor(ColorOfValue(m_color));
    if (m_colorDialog->exec() != QDialog::Accepted)
        return;
    const QColor chosen = m_colorDialog->selectedColor();
    if (chosen.isValid())
        SetColorValue(ValueOfColor(chosen));
}

bool TRuleTemplate::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->PanelColor && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        PanelColorClick();
        // Consumed, so the panel itself does not also handle the release.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// If the store is missing, or a move or copy has no filing folder, the dialog stays open with its
// input intact; only a completed save calls accept().
void TRuleTemplate::Button1Click() {
    const std::optional<QSqlDatabase> db = MailDatabase();
    if (!db)
        return;  // the missing store was reported; the typed rule stays in the dialog
    const int action = GetAction();
    // The folder must still be one a message can be filed in: another program may have deleted it.
    if ((action == actMove || action == actCopy) && !FolderRows::IsFilingFolder(*db, m_folderId)) {
        MessageBox::show(QStringLiteral("You have to select a folder!"), MsgButtons::Ok, MsgIcon::Information);
        return;
    }
    SaveRule(*db);
    accept();
}

void TRuleTemplate::Button2Click() { reject(); }

void TRuleTemplate::SaveRule(const QSqlDatabase& db) {
    // m_ruleId is -1 for a new rule; the ID returned is kept, so pressing OK again after reopening
    // updates that row.
    m_ruleId = RuleRows::SaveRule(db, m_ruleId,
                                  {.RuleName = ui->EditRuleName->text(),
                                   .ExecuteOrder = m_executeOrder,
                                   .Subject = ui->Edit4->text(),
                                   .To = ui->Edit2->text(),
                                   .From = ui->Edit1->text(),
                                   .CC = ui->Edit3->text(),
                                   .Body = WithCrLf(ui->Memo1->toPlainText()),
                                   .Description = WithCrLf(ui->MemoDescription->toPlainText()),
                                   .Action = GetAction(),
                                   .Folder = m_folderId,
                                   .SenderKnown = ui->CheckBoxKnown->isChecked(),
                                   .SenderUnknown = ui->CheckBoxUnKnown->isChecked(),
                                   .Color = m_color});
}
