// Helper process for the store tests: appends `count` UID rows for one user, each in its own
// transaction that first reads (as the storing code does), so writers really interleave.
#include "store/MailStore.h"

#include <QCoreApplication>
#include <QSqlQuery>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() < 4)
        return 2;
    const QString storeDir = a[1], user = a[2];
    const int count = a[3].toInt();
    QSqlDatabase db = MailStore::connection(storeDir);
    for (int i = 0; i < count; ++i) {
        MailStore::Transaction t(db);
        QSqlQuery q = MailStore::run(db, "select count(*) from UID where UserName=?", {user});
        q.next();
        const int seen = q.value(0).toInt();
        q.finish();
        MailStore::run(db, "insert into UID (UIDL, UserName) values (?, ?)", {QString::number(seen), user});
        t.commit();
    }
    return 0;
}
