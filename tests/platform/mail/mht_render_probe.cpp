// Renders a web archive the way the preview does (QWebEngineView, scripts off) and prints the
// page's text and the natural width of its first picture as "text|width". A separate process,
// so the tests' own binary stays free of WebEngine and its sanitizer noise.
#include <QApplication>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    QWebEngineView view;
    view.settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    view.resize(400, 300);
    int tries = 0;
    std::function<void()> probe = [&] {
        view.page()->runJavaScript(
            "document.body.innerText.trim() + '|' + (document.images.length ? document.images[0].naturalWidth : -1)",
            QWebEngineScript::ApplicationWorld, [&](const QVariant& v) {
                const QString text = v.toString();
                if (!text.endsWith(QLatin1String("|0")) || ++tries > 50) {
                    std::printf("%s\n", text.toUtf8().constData());
                    app.exit(0);
                } else {
                    QTimer::singleShot(100, probe);
                }
            });
    };
    QObject::connect(&view, &QWebEngineView::loadFinished, [&](bool ok) {
        if (!ok) {
            std::printf("load failed\n");
            app.exit(1);
        } else {
            probe();
        }
    });
    QTimer::singleShot(60000, [&] { app.exit(3); });
    view.load(QUrl::fromLocalFile(QString::fromLocal8Bit(argv[1])));
    return app.exec();
}
