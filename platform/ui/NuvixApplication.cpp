/*
 * Sends every event through QApplication::notify, catching NuvixError and std::exception and
 * showing their text in an error box; widget message boxes are installed at construction.
 */
#include "NuvixApplication.h"

#include "ui/WidgetMessageBox.h"
#include "core/MessageBox.h"
#include "core/NuvixError.h"

NuvixApplication::NuvixApplication(int& argc, char** argv) : QApplication(argc, argv) { InstallWidgetMessageBoxes(); }

bool NuvixApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const NuvixError& e) {
        MessageBox::showError(e.text());
    } catch (const std::exception& e) {
        MessageBox::showError(QString::fromLocal8Bit(e.what()));
    }
    // An event whose handler raised counts as not handled.
    return false;
}
