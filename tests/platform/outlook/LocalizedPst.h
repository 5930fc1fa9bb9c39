#pragma once
// The Outlook data files the tests read, all from the real sample mailing-list.pst (a real file
// of a public project's mailing list; README.md beside this file says how the others are made).
#include <QByteArray>
#include <QString>

// The sample itself, from fixtures/.
QString MailingListPst();

// A copy of the sample as a Japanese Outlook would keep it: its mail folder is named 受信トレイ and
// is the inbox only because the receive folder table says so; "Deleted Items" is named 下書き (or
// `draftsName`) and is the drafts folder only because the inbox's drafts entry ID names it; four
// of the ten messages are moved there. Raises std::runtime_error when the sample is not what it
// expects.
QByteArray LocalizedPst(const QString& draftsName = QStringLiteral(u"下書き"));

// How many of the sample's ten messages (the last ones) the localized copy keeps in its drafts.
constexpr int MovedToDrafts = 4;
