// An error raised in an event handler is shown in the error box and the program goes on.
// Own main: the application object under test must be the only one.
#include "ui/NuvixApplication.h"
#include "core/MessageBox.h"
#include "core/NuvixError.h"

#include <QTimer>
#include <cstdio>

namespace {
class Recorder : public IMessageBoxService {
public:
    MsgResult show(const QString& text, const QString&, MsgButtons, MsgIcon icon) override {
        texts << text;
        errorIcon = icon == MsgIcon::Error;
        return MsgResult::Ok;
    }
    QStringList texts;
    bool errorIcon = false;
};
}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    NuvixApplication app(argc, argv);
    auto rec = std::make_shared<Recorder>();
    MessageBox::install(rec);
    QTimer::singleShot(0, [] { throw StoreError("database is locked"); });
    QTimer::singleShot(10, [&] { app.quit(); });
    app.exec();
    const bool ok = rec->texts == QStringList{"database is locked"} && rec->errorIcon;
    std::printf("%s\n", ok ? "1 passed, 0 failed" : "0 passed, 1 failed");
    return ok ? 0 : 1;
}
