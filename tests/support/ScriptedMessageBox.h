#pragma once
// Stands in for the message-box service in tests: records every text shown and answers with the
// scripted results in turn (then with `fallback`). Installed on construction, removed on destruction.
#include "core/MessageBox.h"

#include <QStringList>
#include <deque>
#include <memory>
#include <mutex>

class ScriptedMessageBox {
public:
    explicit ScriptedMessageBox(MsgResult fallback = MsgResult::Ok);
    ~ScriptedMessageBox();

    void answer(MsgResult r);  // queue the next answer
    QStringList texts() const;
    QString lastText() const;
    int count() const { return int(texts().size()); }

    struct Shown {
        QString text;
        QString caption;
        MsgButtons buttons;
        MsgIcon icon;
        bool onGuiThread;  // asked on the thread of the application object
    };
    std::vector<Shown> shown() const;

private:
    class Service;
    std::shared_ptr<Service> m_service;
};
