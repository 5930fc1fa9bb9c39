#include "WidgetMessageBox.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>

namespace {

QMessageBox::Icon toIcon(MsgIcon icon) {
    switch (icon) {
    case MsgIcon::None: return QMessageBox::NoIcon;
    case MsgIcon::Information: return QMessageBox::Information;
    case MsgIcon::Warning: return QMessageBox::Warning;
    case MsgIcon::Error: return QMessageBox::Critical;
    case MsgIcon::Question: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons toButtons(MsgButtons b) {
    switch (b) {
    case MsgButtons::Ok: return QMessageBox::Ok;
    case MsgButtons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case MsgButtons::NoOk: return QMessageBox::No | QMessageBox::Ok;
    case MsgButtons::YesOk: return QMessageBox::Yes | QMessageBox::Ok;
    case MsgButtons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MsgButtons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

MsgResult fromButton(int b) {
    switch (b) {
    case QMessageBox::Yes: return MsgResult::Yes;
    case QMessageBox::No: return MsgResult::No;
    case QMessageBox::Cancel: return MsgResult::Cancel;
    default: return MsgResult::Ok;
    }
}

}  // namespace

MsgResult WidgetMessageBoxService::show(const QString& text, const QString& caption, MsgButtons buttons, MsgIcon icon) {
    QWidget* const owner = QApplication::activeWindow();
    QMessageBox box(toIcon(icon), caption.isEmpty() ? QApplication::applicationDisplayName() : caption, QString(),
                    toButtons(buttons), owner);
    // Texts come from servers, messages and files: markup in them is shown, never followed.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    QTimer keepInFront;
    if (!owner) {
        // A question of a program without a window of its own (the tray's start-up question): a
        // window of its own that comes to the front and stays there, or a window another program
        // opens meanwhile would hide what blocks this one. A window manager keeps it above; without
        // one it raises itself again while it waits.
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
        QTimer::singleShot(0, &box, [&box] {
            box.raise();
            box.activateWindow();
        });
        keepInFront.setInterval(1000);
        QObject::connect(&keepInFront, &QTimer::timeout, &box, [&box] { box.raise(); });
        keepInFront.start();
    }
    if (buttons == MsgButtons::YesOk) {
        // OK is the harmless answer of this set (only Yes deletes): Return and Esc both give it.
        box.setDefaultButton(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Ok);
    }
    const int answer = box.exec();
    // Closing the box with Esc or the window button answers like its escape button.
    if (answer == 0 || answer == QMessageBox::Escape)
        return buttons == MsgButtons::Ok ? MsgResult::Ok : MsgResult::Cancel;
    return fromButton(answer);
}

void InstallWidgetMessageBoxes() {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) && QGuiApplication::primaryScreen() &&
        QGuiApplication::platformName() != QLatin1String("offscreen"))
        MessageBox::install(std::make_shared<WidgetMessageBoxService>());
}
