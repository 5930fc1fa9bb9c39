#include "ScriptedMessageBox.h"

#include <QCoreApplication>
#include <QThread>

class ScriptedMessageBox::Service : public IMessageBoxService {
public:
    explicit Service(MsgResult fb) : fallback(fb) {}
    MsgResult show(const QString& text, const QString& caption, MsgButtons buttons, MsgIcon icon) override {
        std::lock_guard guard(lock);
        const QCoreApplication* app = QCoreApplication::instance();
        // onGuiThread is also false when no application object exists yet, because app is null
        // then.
        shown.push_back({text, caption, buttons, icon, app && QThread::currentThread() == app->thread()});
        // Once the queue runs dry, each further call gets the constructor's fallback; answers
        // queued later are used again from then on.
        if (answers.empty())
            return fallback;
        const MsgResult r = answers.front();
        answers.pop_front();
        return r;
    }
    mutable std::mutex lock;
    MsgResult fallback;
    std::deque<MsgResult> answers;
    std::vector<ScriptedMessageBox::Shown> shown;
};

ScriptedMessageBox::ScriptedMessageBox(MsgResult fallback) : m_service(std::make_shared<Service>(fallback)) {
    MessageBox::install(m_service);
}

// Installs null rather than whatever service was in place before construction.
ScriptedMessageBox::~ScriptedMessageBox() { MessageBox::install(nullptr); }

void ScriptedMessageBox::answer(MsgResult r) {
    std::lock_guard guard(m_service->lock);
    m_service->answers.push_back(r);
}

std::vector<ScriptedMessageBox::Shown> ScriptedMessageBox::shown() const {
    std::lock_guard guard(m_service->lock);
    return m_service->shown;
}

// Works on the copy from shown(), so the lock is held only while that copy is made.
QStringList ScriptedMessageBox::texts() const {
    QStringList out;
    for (const Shown& s : shown())
        out << s.text;
    return out;
}

QString ScriptedMessageBox::lastText() const {
    const QStringList t = texts();
    // An empty QString when nothing has been shown yet.
    return t.isEmpty() ? QString() : t.last();
}
