#pragma once
// The message-box service on QMessageBox, installed by every program with a display.
#include "core/MessageBox.h"

class WidgetMessageBoxService : public IMessageBoxService {
public:
    MsgResult show(const QString& text, const QString& caption, MsgButtons buttons, MsgIcon icon) override;
};

// Installs the widget service when the application has a screen; otherwise texts keep going
// to standard error.
void InstallWidgetMessageBoxes();
