/*
 * Each test gets its own TempRoot, so the Themes table starts empty in a fresh store. It also gets
 * a ScriptedMessageBox that answers Ok unless the test queues other answers. SetUp clears
 * ThemeStyleValues(), whose values otherwise carry from one dialog to the next within a run.
 */
#pragma once
// A temporary store for the theme editor's tests, with helpers to add theme rows and read them.
#include "QtPrinters.h"
#include "ScriptedMessageBox.h"
#include "TempRoot.h"
#include "store/MailStore.h"
#include "uEditForm.h"
#include "uThemeRecord.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

struct ThemesFixture : ::testing::Test {
    TempRoot env;
    ScriptedMessageBox boxes;

    void SetUp() override { ThemeStyleValues() = {}; }

    int AddTheme(const QVariant& mood, const QString& name, const QString& info = {}, const QString& css = {},
                 const QByteArray& image = {}) const {
        // Returns the new row's ID, taken from lastInsertId and cast to int.
        return int(env.exec("insert into Themes (Mood, Name, Info, CSS, Image) values (?, ?, ?, ?, ?)",
                            {mood, name, info, css, image}));
    }
    // "Mood|Name|Info|CSS|image bytes" of a row; "none" when it is gone.
    QString Row(int id) const {
        QSqlQuery q = MailStore::run(env.db(), "select Mood, Name, Info, CSS, Image from Themes where ID=?", {id});
        if (!q.next())
            return "none";
        // Image bytes are read as Latin-1, so the tests' ASCII pictures compare as plain text. For
        // example, AddTheme("Sea", "x") reads back as "Sea|x|||".
        return QStringList({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                            QString::fromLatin1(q.value(4).toByteArray())})
            .join('|');
    }
    int Count() const { return env.scalar("select count(*) from Themes").toInt(); }
    QString WriteFile(const QString& name, const QByteArray& bytes) const {
        // The file sits in the temporary directory itself, outside the root, and goes with it.
        const QString path = env.dir() + "/" + name;
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }
};
