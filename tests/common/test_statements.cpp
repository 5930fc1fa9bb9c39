// Every statement the shared store routines issue, prepared against a fresh store with names in
// other letter cases, so a typo or an unquoted keyword fails here and not in a user's session.
#include "TempRoot.h"
#include "store/MailStore.h"

#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {
const char* const kStatements[] = {
    // store access routines
    "select ID from Folder where FOLDER_TYPE=? order by ID",
    "select ID from folder where FOLDER_TYPE=? order by ID",
    "select ID_FOLDER from mail where ID=?",
    "update mail set ID_FOLDER=? where ID=?",
    "update mail set DeleteDate=? where ID=?",
    "select UID from mail where ID=?",
    "delete from mail where ID=?",
    "delete from Attachements where UID=? and not exists (select 1 from Mail where UID=?)",
    "select Mail from Mail where ID=?",
    "select count(*) nr from mail where ReadDate is NULL and ID_FOLDER=?",
    "select count(*) nr from mail where ID_FOLDER=?",
    "select data from attachements where ID=?",
    "insert into \"Mail\" (\"Subject\",\"From\",\"ID_Folder\") values (?,?,?)",
    // message rules
    "select * from MessageRule where ID=?",
    "select * from MessageRule where Active=1 order by ExecuteOrder, ID",
    " update Mail set ID_Folder=12 where (Upper(FromAddress) in (select Upper(email) from contacts)) and  "
    "(Upper(Subject) like 'OFFER' or Upper(Subject) like '%SALE%' )   and ID_Folder=-1",
    " update Mail set ID_Folder=5 where (Upper(FromAddress) not in (select Upper(email) from contacts where email is "
    "not NULL))  and ID_Folder=-1",
    " update Mail set color=255 where (Upper(FilterMsg) like '%A%' ) and (Upper(CC) like '%B%' ) and "
    "(Upper(Recipients) like '%C%' )   and ID_Folder=7",
    " Delete from mail where (Upper(Subject) like 'X' )   and ID_Folder=3",
    " Insert into mail (UID, Subject, Sender, \"From\", MailTo, Date, Attachements, Recipients, CC, BCC,Priority, "
    "ReadDate, ReceiveDate, Mail,ID_Folder, HasHTML, DeleteDate, CreateDate, FromSMTPID, FromName, FromAddress, "
    "FilterMsg) select UID, Subject, Sender, \"From\", MailTo, Date, Attachements, Recipients, CC, BCC,Priority, "
    "ReadDate, ReceiveDate, Mail,12, HasHTML, DeleteDate, CreateDate, FromSMTPID, FromName, FromAddress, FilterMsg "
    "from Mail where (Upper(Subject) like 'X' )   and ID_Folder=-1",
    // the tray program's data module
    "select SendAndReceive from Global order by ID",
    "select SendAndReceiveTime from Global order by ID",
    "select * from POP3_Account where Active=1 order by rowid",
    "select * from SMTP_Account where \"Default\"=1 order by ID",
    "select count(*) n from mail where ReadDate is NULL",
    "select 1 from UID where UserName=? and UIDL=? limit 1",
    "select UIDL from UID where UserName=?",
    "insert into UID (UIDL, UserName) values (?,?)",
    "insert into Attachements (FileName, Size, UID, Data) values (?,?,?,?)",
    "insert into Mail (UID, Subject, Sender, Priority, \"From\", FromName, FromAddress, Date, Attachements, BCC, "
    "ReceiveDate, ID_FOLDER, HasHTML, ReturnReceipt, Recipients, CC, Mail, FilterMsg) values "
    "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
    "update mail set ID_FOLDER=? where ID_FOLDER=?",
    "select ID, Mail, UID from mail where ID_FOLDER=? order by ID",
    "select FileName, Data from Attachements where UID=? order by ID",
    // the same names in other letter cases reach the same tables and columns
    "select id, uid, SUBJECT, sender, \"FROM\", fromname, FROMADDRESS, mailto, date, ATTACHEMENTS, recipients, cc, bcc, "
    "priority, readdate, receivedate, createdate, deletedate, MAIL, id_folder, hasHTML, fromsmtpid, returnreceipt, "
    "REPLYED, color, filtermsg from MAIL",
    "select Id, Uid, Filename, size, DATA from ATTACHEMENTS",
    "select id, id_parent, name, folder_type from FOLDER",
    "select EMAIL, active, POP3, username, password, securepassword, pop3port, pop3ssl, leavecopyonserver, "
    "removefromserverindays, inboxid, accountname from pop3_account",
    "select id, accountname, SMTP, username, password, email, smtpport, securepassword, smtpssl, footer, \"DEFAULT\" "
    "from smtp_account",
    "select id, uidl, username from uid",
    "select id, sendandreceive, sendandreceivetime, startonwinstart from global",
    "select id, rulename, active, description, executeorder, subject, \"TO\", \"from\", cc, body, action, folder, "
    "senderknown, senderunknown, color from messagerule",
    "select id, mood, name, info, css, image from themes",
    "select autocompletename, realname, email from addresscomplete",
    "select recordid, resourceid, firstname, lastname, email from contacts",
    "select contactid from recordids",
};
}  // namespace

TEST(Statements, EveryStatementPrepares) {
    TempRoot env;
    for (const char* sql : kStatements) {
        QSqlQuery q(env.db());
        EXPECT_TRUE(q.prepare(QString::fromUtf8(sql))) << sql << "\n  " << q.lastError().text().toStdString();
    }
}

TEST(Statements, SilentFaultsShowOnRows) {
    TempRoot env;
    env.exec("insert into Mail (ID_Folder, CC, Subject) values (1, NULL, 'a'), (1, '', 'b')");
    // upper() keeps NULL: a like over a NULL column never matches, an empty text does.
    EXPECT_EQ(env.scalar("select count(*) from mail where Upper(CC) like '%%'").toInt(), 1);
    // booleans compare with the words true and false
    env.exec("update mail set HasHTML=true where Subject='a'");
    EXPECT_EQ(env.scalar("select count(*) from mail where HasHTML=true").toInt(), 1);
    EXPECT_EQ(env.scalar("select count(*) from mail where hashtml=false").toInt(), 1);
    // a statement ending with ";" is accepted
    EXPECT_EQ(env.scalar("select count(*) nr from mail;").toInt(), 2);
}
