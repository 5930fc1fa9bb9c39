#pragma once
// Runs an event handler's body and shows any error it raises in the default error box, so that no
// exception leaves a slot (a throw out of a menu command's slot would leave the menu's own event
// loop in a broken state). Returns whether the body ran to its end.
#include "MessageBox.h"
#include "NuvixError.h"

#include <exception>

template <typename Body>
bool ShowingErrors(Body&& body) noexcept {
    try {
        body();
        return true;
    } catch (const NuvixError& e) {
        MessageBox::showError(e.text());
    } catch (const std::exception& e) {
        MessageBox::showError(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        MessageBox::showError(QStringLiteral("Unknown error"));
    }
    return false;
}
