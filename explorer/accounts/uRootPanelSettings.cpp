// The root panel's general settings: automatic send and receive, start with the session, and
// whether Nuvix is the desktop's mail client.
#include "core/ShowErrors.h"
#include "store/GlobalSettings.h"
#include "uDataUtilities.h"
#include "uDefaultClient.h"
#include "uRootPanel.h"
#include "ui_uRootPanel.h"

#include <limits>

void TRootPanel::ConnectSettings() {
    // The minutes are never clamped, so a stored value comes back unchanged at the next save.
    ui->JvSpinEditSendAndReceive->setRange(0, std::numeric_limits<int>::max());
    // toggled, not clicked: loading the settings sets the box, and the minutes field must follow.
    connect(ui->CheckBoxSendAndReceiveTime, &QCheckBox::toggled, this, &TRootPanel::CheckBoxSendAndReceiveTimeClick);
    connect(ui->JvSpinEditSendAndReceive, &QSpinBox::valueChanged, this, &TRootPanel::JvSpinEditSendAndReceiveChange);
    connect(ui->CheckBoxHangUpAfterSendAndReceive, &QCheckBox::toggled, this,
            &TRootPanel::CheckBoxHangUpAfterSendAndReceiveClick);
    connect(ui->CheckBoxStartOnWindowsStart, &QCheckBox::toggled, this, &TRootPanel::CheckBoxStartOnWindowsStartClick);
    connect(ui->ButtonSetToDefault, &QPushButton::clicked, this, &TRootPanel::ButtonSetToDefaultClick);
}

void TRootPanel::LoadGlobalSettings() {
    SettingsLoading = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{SettingsLoading};
    // The box shows whether the tray program starts with the session, whichever way that is.
    ui->CheckBoxStartOnWindowsStart->setChecked(IsServerAutostart());
    // Without the row, the values the tray works with.
    const TGlobalSettings settings = GlobalSettings::LoadOrDefaults();
    ui->CheckBoxSendAndReceiveTime->setChecked(settings.SendAndReceive);
    ui->JvSpinEditSendAndReceive->setValue(settings.SendAndReceiveTime);
    // The minutes field follows the box even when the box did not change.
    ui->JvSpinEditSendAndReceive->setEnabled(ui->CheckBoxSendAndReceiveTime->isChecked());
}

void TRootPanel::SaveGlobalSettings() {
    if (SettingsLoading || !m_hasStore)
        return;
    const bool startWithSession = ui->CheckBoxStartOnWindowsStart->isChecked();
    SetServerAutostart(startWithSession);
    GlobalSettings::Save({ui->CheckBoxSendAndReceiveTime->isChecked(), ui->JvSpinEditSendAndReceive->value(), startWithSession});
}

void TRootPanel::CheckBoxSendAndReceiveTimeClick(bool checked) {
    ui->JvSpinEditSendAndReceive->setEnabled(checked);
    ShowingErrors([this] { SaveGlobalSettings(); });
}

void TRootPanel::JvSpinEditSendAndReceiveChange() {
    ShowingErrors([this] { SaveGlobalSettings(); });
}

// The hang-up choice itself is kept nowhere; the click stores the other settings again.
void TRootPanel::CheckBoxHangUpAfterSendAndReceiveClick() {
    ShowingErrors([this] { SaveGlobalSettings(); });
}

void TRootPanel::CheckBoxStartOnWindowsStartClick() {
    ShowingErrors([this] { SaveGlobalSettings(); });
}

void TRootPanel::ShowDefaultClientState() {
    const bool isDefault = IsDefaultMailClient();
    ui->ButtonSetToDefault->setEnabled(!isDefault);
    ui->LabelNuvixIsTheDefaultEmailClient->setText(isDefault ? QStringLiteral("Nuvix is your default email client")
                                                             : QStringLiteral("Nuvix is not your default email client"));
}

void TRootPanel::ButtonSetToDefaultClick() {
    ShowingErrors([this] {
        MakeDefaultMailClient();
        ShowDefaultClientState();
    });
}
