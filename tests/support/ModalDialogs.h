#pragma once
// Drives modal dialogs from a test: the action runs on the next dialog of the wanted type that
// becomes the active modal widget while the code under test waits in its exec(). A dialog that
// does not come within the time limit fails the test.
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

template <typename Dialog = QDialog>
void OnNextModal(std::function<void(Dialog*)> action, int timeoutMs = 20000) {
    auto* timer = new QTimer;
    auto* clock = new QElapsedTimer;
    clock->start();
    QObject::connect(timer, &QTimer::timeout, [timer, clock, action, timeoutMs] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        const bool late = clock->elapsed() > timeoutMs;
        if (!dialog && !late)
            return;
        timer->stop();
        timer->deleteLater();
        delete clock;
        if (dialog)
            action(dialog);
        else
            ADD_FAILURE() << "no modal dialog of the wanted type opened";
    });
    timer->start(5);
}

// Accepts or rejects the next modal dialog of that type after `prepare` has run on it.
template <typename Dialog = QDialog>
void AnswerNextModal(bool accept, std::function<void(Dialog*)> prepare = {}) {
    OnNextModal<Dialog>([accept, prepare](Dialog* d) {
        if (prepare)
            prepare(d);
        QDialog* dialog = d;  // some dialogs (QFileDialog) hide accept() from outside callers
        if (accept)
            dialog->accept();
        else
            dialog->reject();
    });
}

// Picks the file in the next file dialog (through QDialog: the file dialog hides accept()).
inline void ChooseFileInNextDialog(const QString& path) {
    OnNextModal<QFileDialog>([path](QFileDialog* d) {
        d->selectFile(path);
        static_cast<QDialog*>(d)->accept();
    });
}
