#pragma once
// A temporary root whose settings name a fresh directory as the Outlook Express store.
#include "DbxBuilder.h"
#include "TempRoot.h"
#include "settings/Registry.h"

#include <QDir>

struct OEStore {
    TempRoot env;
    QString dir = env.dir() + QStringLiteral("/oe");
    OEStore() {
        QDir().mkpath(dir);
        TRegistry reg;
        reg.OpenKey(QStringLiteral("\\Software\\Microsoft\\Outlook Express"), true);
        reg.WriteString(QStringLiteral("Store Root"), dir);
    }
    void save(const DbxBuilder& b, const QString& name) const { b.save(dir + u'/' + name); }
};
