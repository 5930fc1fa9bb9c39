/*
 * Turns a MessageRule row into one SQL statement over the Mail table and runs it for a folder.
 * TMailFilter reads the row by column name and builds a where clause from its Body, CC, From,
 * Subject and To texts, using LIKE patterns, or text_holds for plain pieces on upper-cased
 * columns. It puts the statement of its action in front of that clause. TMailFilterList holds the
 * active rules in run order and keeps their statements prepared per connection and folder, running
 * each rule only while its conditions still meet a message. ApplyRulesInOneTransaction runs a
 * chosen set in one transaction and then removes the attachment rows of the messages its deletes
 * removed.
 */
#include "store/uFilterUser.h"

#include "store/MailSchema.h"
#include "StrMan.h"
#include "core/CaseMap.h"
#include "core/NuvixError.h"
#include "store/AttachmentRows.h"
#include "store/MailStore.h"
#include "store/RuleRows.h"
#include "store/StatementCache.h"
#include "uDataUtilities.h"

#include <QRegularExpression>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <algorithm>

namespace {

// The copy action copies the rows inside the store with one statement, never reading the
// messages into memory: the only Mail rows not written through WriteMailRow.
const QString CopyPrefix = QStringLiteral(
    " Insert into mail (UID, Subject, Sender, \"From\", MailTo, Date, Attachements, Recipients, CC, BCC,Priority,"
    " ReadDate, ReceiveDate, Mail,ID_Folder, HasHTML, DeleteDate, CreateDate, FromSMTPID, FromName, FromAddress,"
    " FilterMsg) select UID, Subject, Sender, \"From\", MailTo, Date, Attachements, Recipients, CC, BCC,Priority,"
    " ReadDate, ReceiveDate, Mail,[ID_Folder], HasHTML, DeleteDate, CreateDate, FromSMTPID, FromName, FromAddress,"
    " FilterMsg from Mail where ");

// Looks the column up by name, so the order of columns in the query does not matter. A missing
// column raises StoreError when it is required and gives an empty QVariant otherwise.
QVariant columnValue(const QSqlQuery& query, const QString& column, bool required) {
    const int index = query.record().indexOf(column);
    if (index < 0) {
        if (required)
            throw StoreError(QStringLiteral("The rule row has no column \"%1\"").arg(column));
        return {};
    }
    return query.value(index);
}

// A number column of a rule row; NULL or text that is no number cannot be converted.
int requiredInt(const QSqlQuery& query, const QString& column) {
    const QVariant v = columnValue(query, column, true);
    bool ok = false;
    // NULL leaves ok false and so raises as well. Example: the text "12" gives 12, while "x"
    // raises with "(x)" in the message.
    const int n = v.isNull() ? 0 : v.toInt(&ok);
    if (!ok)
        throw StoreError(QStringLiteral("Could not convert the rule's %1 (%2) into a number")
                             .arg(column, v.isNull() ? QStringLiteral("NULL") : v.toString()));
    return n;
}

QString text(const QSqlQuery& query, const QString& column) { return columnValue(query, column, true).toString(); }

// Lines split at CR LF, a lone LF or a lone CR; a final line break gives no empty last line.
QStringList splitLines(const QString& s) {
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = s.split(lineBreak);
    // Example: "a\r\nb\n" splits into "a", "b", "". The empty last entry is dropped, giving "a"
    // and "b". An empty text gives no lines.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// A value as an SQL text literal: NUL dropped (the engine stops reading at it), quotes doubled.
QString sqlLiteral(QString value) {
    value.remove(QChar(u'\0'));
    // Example: O'Brien becomes 'O''Brien'.
    value.replace(u'\'', QLatin1String("''"));
    return u'\'' + value + u'\'';
}

}  // namespace

TMailFilter::TMailFilter() : Body(QStringLiteral("filtermsg")) {}

QStringList& TMailFilter::GetDescription() {
    // The description list is created on first use.
    if (!m_description)
        m_description.emplace();
    return *m_description;
}

void TMailFilter::LoadFromQuery(const QSqlQuery* query) {
    // Without a query positioned on a row, nothing is read and the rule keeps its fields.
    if (!query || !query->isActive() || !query->isValid())
        return;
    const QSqlQuery& q = *query;
    // Each field is assigned as it is read, so a StoreError part way through leaves the earlier
    // fields set.
    ID = requiredInt(q, QStringLiteral("ID"));
    RuleName = text(q, QStringLiteral("RuleName"));
    ExecuteOrder = requiredInt(q, QStringLiteral("ExecuteOrder"));
    Subject = text(q, QStringLiteral("Subject"));
    To = text(q, QStringLiteral("To"));
    From = text(q, QStringLiteral("From"));
    CC = text(q, QStringLiteral("CC"));
    Body = text(q, QStringLiteral("Body"));
    GetDescription() = splitLines(text(q, QStringLiteral("Description")));
    Action = requiredInt(q, QStringLiteral("Action"));
    Folder = requiredInt(q, QStringLiteral("Folder"));
    SenderKnown = requiredInt(q, QStringLiteral("SenderKnown")) != 0;
    SenderUnknown = requiredInt(q, QStringLiteral("SenderUnknown")) != 0;
    // Color may be missing from the row or NULL, and both give 0. A text that is no number still
    // raises.
    const QVariant color = columnValue(q, QStringLiteral("Color"), false);
    Color = color.isNull() ? 0 : requiredInt(q, QStringLiteral("Color"));
    // A loaded row clears the mark that LoadById sets for a missing rule.
    m_namesNoRule = false;
}

bool TMailFilter::LoadById(int ruleId) {
    std::optional<QSqlQuery> q = RuleRows::OpenRule(ruleId);
    // Without a store the rule is left as it was.
    if (!q)
        return false;
    if (!q->next()) {
        // Marks the rule as gone, so BuildStatement gives an empty statement and Apply does
        // nothing.
        m_namesNoRule = true;
        return false;
    }
    LoadFromQuery(&*q);
    return true;
}

QString TMailFilter::BuildStatement(int folderId) const {
    const QString prefix = ActionPrefix();
    const QString where = BuildWhereForFolder(folderId);
    // There is no statement for a missing rule, an unknown action or a rule without conditions, so
    // a rule never acts on every message of a folder.
    if (m_namesNoRule || prefix.isEmpty() || where.isEmpty())
        return {};
    return prefix + where;
}

QString TMailFilter::BuildWhereForFolder(int folderId) const {
    const QString where = BuildWhere();
    if (where.isEmpty())
        return {};
    // Example: folder 7 appends " and ID_Folder=7".
    return where + QStringLiteral(" and ID_Folder=") + QString::number(folderId);
}

QString TMailFilter::BuildWhere(QVariantList* bound) const {
    QString where;
    // With `bound`, each condition appends its values in this same order, matching the order of
    // its ? marks in the text.
    for (const QString& condition : {BodyCondition(bound), CCCondition(bound), FromCondition(bound),
                                     SubjectCondition(bound), ToCondition(bound)})
        if (!condition.isEmpty())
            where += condition + QStringLiteral(" and ");
    // Example: conditions A and B give "A and B and ", which is stripped to "A and B ".
    return StripTrailingAnd(where);
}

QString TMailFilter::ActionPrefix() const {
    switch (Action) {
    case ActionMove:
        // Folder and Color are written into the text as numbers.
        return QStringLiteral(" update Mail set ID_Folder=%1 where ").arg(Folder);
    case ActionCopy:
        // The [ID_Folder] column of the copy's select is replaced by the target folder number, so
        // the copies are inserted into that folder.
        return StringManager.Replace(QStringLiteral("[ID_Folder]"), QString::number(Folder), {}, false, false,
                                     false, CopyPrefix);
    case ActionDelete:
        return QStringLiteral(" Delete from mail where ");
    case ActionColor:
        return QStringLiteral(" update Mail set color=%1 where ").arg(Color);
    default:
        return {};
    }
}

QString TMailFilter::StripTrailingAnd(const QString& text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    // Characters up to 0x20 count as blanks at both ends.
    while (first < last && text.at(first).unicode() <= 0x20)
        ++first;
    while (last > first && text.at(last - 1).unicode() <= 0x20)
        --last;
    const QString trimmed = text.mid(first, last - first);
    // Drops the last three characters, "and", and keeps the blank before them: "x and " gives "x
    // ". A text without a trailing "and" is returned as given, untrimmed.
    if (trimmed.endsWith(QLatin1String(" and")))
        return trimmed.left(trimmed.size() - 3);
    return text;
}

QStringList TMailFilter::LikePatterns(const QString& value, const QString& delimiter, bool wildcards) {
    const QString w = wildcards ? QStringLiteral("%") : QString();
    QStringList values;
    // "*" in the rule text becomes the LIKE wildcard "%" before the text is split at the
    // delimiter.
    StringManager.Parse(delimiter, StringManager.ReplaceChar(u'*', u'%', false, value), true, true, &values);
    // A value left empty by the trim (as in "a; ;b") would match nearly every message.
    values.removeIf([](const QString& v) { return v.isEmpty(); });
    for (QString& v : values)
        v = w + CaseMap::upper(v) + w;
    return values;
}

std::optional<QString> TMailFilter::PlainPiece(const QString& pattern) {
    QString piece = pattern;
    piece.remove(QChar(u'\0'));
    // Example: "%ABC%" gives "ABC". "%%", "%A%B%", "%A_B%" and any pattern not wrapped in "%" give
    // nullopt, and the caller matches them with LIKE.
    if (piece.size() <= 2 || !piece.startsWith(u'%') || !piece.endsWith(u'%'))
        return std::nullopt;
    piece = piece.mid(1, piece.size() - 2);
    if (piece.contains(u'%') || piece.contains(u'_') || !piece.isValidUtf16())
        return std::nullopt;
    return piece;
}

QString TMailFilter::LikeCondition(const QString& value, const QString& delimiter, const QString& column,
                                   const QString& joiner, bool wildcards, QVariantList* bound, bool columnUpperCased) {
    const QStringList patterns = LikePatterns(value, delimiter, wildcards);
    if (patterns.isEmpty())
        return {};
    // The patterns form one parenthesised group joined by `joiner`. Example: "%X%" and "%Y%Z%" on
    // an upper-cased column with `bound` give " (text_holds(col, ?) or col like ? ) ", binding "X"
    // and "%Y%Z%".
    QString result = QStringLiteral(" (");
    for (qsizetype i = 0; i < patterns.size(); ++i) {
        QString pattern = patterns[i];
        pattern.remove(QChar(u'\0'));
        // "%piece%" on upper-cased text is a plain search for the piece, much quicker than LIKE.
        const std::optional<QString> piece = columnUpperCased ? PlainPiece(pattern) : std::nullopt;
        if (piece) {
            if (bound) {
                result += QStringLiteral("text_holds(%1, ?)").arg(column);
                bound->append(*piece);
            } else {
                result += QStringLiteral("text_holds(%1, %2)").arg(column, sqlLiteral(*piece));
            }
        } else if (bound) {
            // A column that is not upper-cased is wrapped in Upper() so that it compares with the
            // upper-cased pattern.
            result += (columnUpperCased ? QStringLiteral("%1 like ?") : QStringLiteral("Upper(%1) like ?")).arg(column);
            bound->append(pattern);
        } else {
            // Without `bound`, the values go into the text as quoted literals.
            result += (columnUpperCased ? QStringLiteral("%1 like ") : QStringLiteral("Upper(%1) like ")).arg(column) +
                      sqlLiteral(patterns[i]);
        }
        result += i + 1 < patterns.size() ? QStringLiteral(" ") + joiner + QStringLiteral(" ") : QStringLiteral(" ) ");
    }
    return result;
}

QString TMailFilter::BodyCondition(QVariantList* bound) const {
    // Typed bodies hold LF only; with CR LF the trim drops the CR, so both give the same values.
    return LikeCondition(Body, QStringLiteral("\n"), ConditionColumn(QStringLiteral("FilterMsg")), QStringLiteral("or"), true, bound,
                         ColumnsUpperCased || ReadsCopies);
}

QString TMailFilter::CCCondition(QVariantList* bound) const {
    return LikeCondition(CC, QStringLiteral(";"), ConditionColumn(QStringLiteral("CC")), QStringLiteral("or"), true, bound,
                         ColumnsUpperCased || ReadsCopies);
}

QString TMailFilter::FromCondition(QVariantList* bound) const {
    // The copies hold the contacts' addresses upper-cased and indexed, none for a contact without one.
    if (ReadsCopies && SenderKnown)
        return QStringLiteral("(%1 in (select EMail from ContactSearchAddress))").arg(ConditionColumn(QStringLiteral("FromAddress")));
    if (ReadsCopies && SenderUnknown)
        return QStringLiteral("(%1 not in (select EMail from ContactSearchAddress))").arg(ConditionColumn(QStringLiteral("FromAddress")));
    if (SenderKnown)
        return QStringLiteral("(Upper(FromAddress) in (select Upper(email) from contacts))");
    // "not in" over a list holding NULL is never true: leave contacts without an address out.
    if (SenderUnknown)
        return QStringLiteral(
            "(Upper(FromAddress) not in (select Upper(email) from contacts where email is not NULL))");
    return LikeCondition(From, QStringLiteral(";"), ConditionColumn(QStringLiteral("FromAddress")), QStringLiteral("or"), true, bound,
                         ColumnsUpperCased || ReadsCopies);
}

QString TMailFilter::SubjectCondition(QVariantList* bound) const {
    // Subject is the only condition without added wildcards, so it must match the whole subject
    // unless the rule text holds "*".
    return LikeCondition(Subject, QStringLiteral(";"), ConditionColumn(QStringLiteral("Subject")), QStringLiteral("or"), false, bound,
                         ColumnsUpperCased || ReadsCopies);
}

QString TMailFilter::ToCondition(QVariantList* bound) const {
    return LikeCondition(To, QStringLiteral(";"), ConditionColumn(QStringLiteral("Recipients")), QStringLiteral("or"), true, bound,
                         ColumnsUpperCased || ReadsCopies);
}

QString TMailFilter::ConditionColumn(const QString& column) const {
    // The text's copy is kept packed (copy_text gives its text); the header copies are not.
    const bool body = column == QLatin1String("FilterMsg");
    // Without the copies, the column is named on Mail itself, with ColumnQualifier in front of it.
    if (!ReadsCopies)
        return ColumnsUpperCased && body ? QStringLiteral("copy_text(%1%2)").arg(ColumnQualifier, column)
                                         : ColumnQualifier + column;
    if (body)
        return QStringLiteral("(select copy_text(c.FilterMsg) from MailSearchBody c where c.ID = Mail.ID)");
    return QStringLiteral("(select c.%1 from MailSearchHeader c where c.ID = Mail.ID)").arg(column);
}

void TMailFilter::Apply(int folderId) const {
    const QString statement = BuildStatement(folderId);
    if (statement.isEmpty())
        return;
    // Runs on the default store through ExecSql.
    ExecSql(statement);
}

void TMailFilter::Apply(const QSqlDatabase& db, int folderId) const {
    const QString statement = BuildStatement(folderId);
    if (!statement.isEmpty())
        MailStore::run(db, statement);
}

TMailFilter* TMailFilterList::FindById(int ruleId) const {
    // A linear search in which the first rule with the ID wins.
    for (const auto& rule : m_items)
        if (rule->ID == ruleId)
            return rule.get();
    return nullptr;
}

void TMailFilterList::AddFromQuery(const QSqlQuery& query) {
    // A rule whose ID is already listed is skipped, so loading twice adds nothing.
    if (FindById(requiredInt(query, QStringLiteral("ID"))))
        return;
    // Dropping the prepared statements makes ApplyAll build them again, this time with the new
    // rule.
    m_prepared.statements.clear();
    auto rule = std::make_unique<TMailFilter>();
    rule->LoadFromQuery(&query);
    m_items.push_back(std::move(rule));
}

void TMailFilterList::LoadActiveRules() {
    std::optional<QSqlQuery> q = RuleRows::OpenActiveRules();
    if (!q)
        return;
    // Rules come in run order and are appended after any rules already listed.
    while (q->next())
        AddFromQuery(*q);
}

void TMailFilterList::ApplyAll(int folderId) const {
    // An empty list does not open the store.
    if (m_items.empty())
        return;
    if (std::optional<QSqlDatabase> db = MailDatabase())
        ApplyAll(*db, folderId);
}

void TMailFilterList::ApplyAll(const QSqlDatabase& db, int folderId) const {
    Prepared& p = m_prepared;
    // A statement prepared on a connection that has since been closed has lost its driver.
    const bool current = p.connection == db.connectionName() && p.folderId == folderId &&
                         p.statements.size() == m_items.size() &&
                         std::all_of(p.statements.begin(), p.statements.end(), [&](const auto& s) {
                             return !s || s->action.driver() == db.driver();
                         });
    // Only a change of connection, folder, rule count or driver makes the statements be built
    // again. A change to a rule's fields alone does not.
    if (!current) {
        p.statements.clear();
        // Whether the search copies exist decides, for all rules alike, whether the conditions
        // read Mail or the copies.
        const bool copies = MailSchema::HasSearchText(db);
        for (const auto& rule : m_items) {
            // The rule is copied, so the listed rule itself keeps its ReadsCopies.
            TMailFilter onCopies = *rule;
            onCopies.ReadsCopies = copies;
            const QString statement = onCopies.BuildStatement(folderId);
            if (statement.isEmpty()) {
                // An empty slot keeps one entry per rule, which the size check above relies on.
                p.statements.push_back(std::nullopt);
                continue;
            }
            // Each rule gets a probe that asks for one matching message, plus its action
            // statement. Both are prepared with their values written into the text, so nothing is
            // bound.
            p.statements.push_back(Prepared::Rule{
                MailStore::prepare(db, QStringLiteral("select 1 from Mail where ") +
                                           onCopies.BuildWhereForFolder(folderId) + QStringLiteral(" limit 1")),
                MailStore::prepare(db, statement)});
        }
        p.connection = db.connectionName();
        p.folderId = folderId;
    }
    for (std::optional<Prepared::Rule>& rule : p.statements) {
        if (!rule)
            continue;
        // Asked just before the rule would run, after the rules before it: when no message meets
        // its conditions now, running it would change nothing.
        if (!PreparedYieldsRow(rule->check))
            continue;
        QSqlQuery& statement = rule->action;
        const bool ok = statement.exec();
        // The error is taken before finish() and raised after it, so the statement is released on
        // failure as well.
        const QSqlError error = ok ? QSqlError() : statement.lastError();
        statement.finish();
        if (!ok)
            MailStore::raise(error);
    }
}

namespace {

// The UIDs of the messages the rule is about to remove.
void collectRemovedUids(const QSqlDatabase& db, const TMailFilter& rule, int folderId, QSet<QString>& uids) {
    // Only delete rules that would run are counted.
    if (rule.Action != TMailFilter::ActionDelete || rule.BuildStatement(folderId).isEmpty())
        return;
    // The UIDs are read before the rule runs, while the messages still exist. NULL UIDs are left
    // out.
    QSqlQuery q = MailStore::run(db, QStringLiteral("select distinct UID from Mail where ") +
                                         rule.BuildWhereForFolder(folderId));
    while (q.next())
        if (!q.value(0).isNull())
            uids.insert(q.value(0).toString());
}

}  // namespace

bool ApplyRulesInOneTransaction(const std::vector<const TMailFilter*>& rules, int folderId) {
    const std::optional<QSqlDatabase> db = MailDatabase();
    if (!db)
        return false;
    // All the rules share one transaction, so their changes are committed together.
    MailStore::Transaction transaction(*db);
    QSet<QString> removed;
    try {
        for (const TMailFilter* rule : rules) {
            // The UIDs are gathered for each rule just before it runs, so they reflect the
            // messages that the rules before it left.
            collectRemovedUids(*db, *rule, folderId, removed);
            rule->Apply(*db, folderId);
        }
    } catch (...) {
        // A failing rule stops the run; what the rules before it did stays, as without a transaction.
        AttachmentRows::RemoveOrphans(*db, QStringList(removed.begin(), removed.end()));
        transaction.commit();
        throw;
    }
    // Attachment rows are cleared once for all the removed UIDs, before the single commit.
    AttachmentRows::RemoveOrphans(*db, QStringList(removed.begin(), removed.end()));
    transaction.commit();
    return true;
}
