#pragma once
// The Outlook data files the tests read, all from the real sample mailing-list.pst (a real file
// of a public project's mailing list; README.md beside this file says how the others are made).
#include <QByteArray>
#include <QString>

// The sample itself, from fixtures/.
QString MailingListPst();

// What the localized copy makes of "Deleted Items", the folder that becomes the drafts.
struct LocalizedDrafts {
    QString name = QStringLiteral(u"下書き");
    // Whether the inbox records the drafts folder's entry ID; without it (as in files some
    // converters write) only the folder's name and class tell it is the drafts folder.
    bool entryId = true;
    // The folder's container class (none in the sample); empty leaves it without one.
    QString containerClass;
};

// A copy of the sample as a Japanese Outlook would keep it: its mail folder is named 受信トレイ and
// is the inbox only because the receive folder table says so; "Deleted Items" is named 下書き (or
// `drafts.name`) and is the drafts folder because the inbox's drafts entry ID names it (or by its
// name alone); four of the ten messages are moved there. Raises std::runtime_error when the sample
// is not what it expects.
QByteArray LocalizedPst(const LocalizedDrafts& drafts = {});

// How many of the sample's ten messages (the last ones) the localized copy keeps in its drafts.
constexpr int MovedToDrafts = 4;
