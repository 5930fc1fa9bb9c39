#pragma once
// Helpers of the account dialog and root page tests.
#include "TempRoot.h"
#include "settings/Registry.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

// Points the language settings at a file in the test's root and writes `content` into it
// (replacing what an earlier call wrote).
inline bool WriteLanguageFile(const TempRoot& root, const QByteArray& content) {
    const QString dir = root.dir() + QStringLiteral("/lang");
    if (!QDir().mkpath(dir))
        return false;
    TRegistry reg;
    reg.OpenKey(QStringLiteral("\\Software\\Morvane\\Nuvix\\Lang"), true);
    reg.WriteString(QStringLiteral("path"), dir);
    reg.WriteString(QStringLiteral("langcode"), QStringLiteral("test.lng"));
    QFile file(dir + QStringLiteral("/test.lng"));
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

// The text of the label attached to a labelled edit.
inline QString BuddyText(const QWidget& form, const char* editName) {
    const auto* edit = form.findChild<QLineEdit*>(QString::fromLatin1(editName));
    for (const QLabel* label : form.findChildren<QLabel*>())
        if (edit && label->buddy() == edit)
            return label->text();
    return QStringLiteral("<no label>");
}
