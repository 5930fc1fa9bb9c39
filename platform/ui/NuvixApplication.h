#pragma once
// The application object of every program with windows: no exception crosses the event loop.
// An error raised in any event handler is shown the way the default error box showed it.
#include <QApplication>

class NuvixApplication : public QApplication {
public:
    NuvixApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};
