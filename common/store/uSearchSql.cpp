#include "store/uSearchSql.h"

#include "store/EngineStatement.h"
#include "store/MailStore.h"
#include "store/MailSchema.h"
#include "store/MailTextIndex.h"
#include "store/uFilterUser.h"

#include <algorithm>
#include <iterator>
#include <optional>


namespace {

const QString SearchSelect = QStringLiteral(
    "select ma.ID, ma.\"From\", ma.Subject, ma.ReceiveDate, ma.CreateDate, ma.DeleteDate, ma.HasHTML, "
    "ma.Attachements, ma.ReadDate, ma.ReturnReceipt, ma.Priority, ma.ID_Folder, ma.Color, fo.NAME FolderName "
    "from Mail ma, Folder fo where ma.ID_Folder=fo.ID ");
// The same on a store with the search's copies: every column from the header copy, so that no Mail
// row (which holds the message's source) is looked up.
const QString CopySelect = QStringLiteral(
    "select ma.ID, ma.ListFrom \"From\", ma.ListSubject Subject, ma.ReceiveDate, ma.CreateDate, ma.DeleteDate, "
    "ma.HasHTML, ma.Attachements, ma.ReadDate, ma.ReturnReceipt, ma.Priority, ma.ID_Folder, ma.Color, "
    "fo.NAME FolderName from MailSearchHeader ma, Folder fo where ma.ID_Folder=fo.ID ");

// The messages of a list of IDs bound as JSON (MailStore::idList).
const QString InIdList = QStringLiteral(" and ma.ID in (select value from json_each(?))");

// The messages are those of `ids` (in order): a short list, or one that names fewer than a fifth of
// the IDs it spans, as a list the engine looks each row up by; a denser one as bits over the
// range, which the engine tests each row of the range against (measured at 100,000 messages, a
// look-up costs about as much as testing five rows).
void AddIdCondition(const std::vector<qint64>& ids, TSearchStatement& statement) {
    const qint64 span = ids.empty() ? 0 : ids.back() - ids.front() + 1;
    if (ids.size() < 4096 || span > qint64(ids.size()) * 5) {
        statement.sql += InIdList;
        statement.values.append(MailStore::idList(ids));
        return;
    }
    QByteArray bits(qsizetype((span + 7) / 8), '\0');
    for (const qint64 id : ids)
        bits[qsizetype((id - ids.front()) / 8)] |= char(1 << ((id - ids.front()) % 8));
    statement.sql += QStringLiteral(" and ma.ID between ? and ? and id_listed(ma.ID, ?, ?)");
    statement.values << ids.front() << ids.back() << ids.front() << bits;
}

// The messages of `ids` and of the ranges [first, end) that meet `condition` (on the columns of
// `table`, its values bound after the IDs), in order.
std::vector<qint64> TestedIds(const QSqlDatabase& db, const QString& table, const QString& condition,
                              const QVariantList& conditionValues, const std::vector<qint64>& ids,
                              const std::vector<std::pair<qint64, qint64>>& ranges) {
    std::vector<qint64> found;
    if (ids.empty() && ranges.empty())
        return found;
    QString which = QStringLiteral("ID in (select value from json_each(?))");
    QVariantList values{MailStore::idList(ids)};
    for (const auto& [first, end] : ranges) {
        which += QStringLiteral(" or ID >= ? and ID < ?");
        values << first << end;
    }
    EngineStatement tested(db, QStringLiteral("select ID from %1 where (%2) and %3").arg(table, which, condition));
    tested.bind(values + conditionValues);
    while (tested.step())
        found.push_back(tested.integer(0));
    std::sort(found.begin(), found.end());
    return found;
}

// The sorted lists `a` and `b` together, without repeats.
std::vector<qint64> Joined(const std::vector<qint64>& a, const std::vector<qint64>& b) {
    std::vector<qint64> both;
    both.reserve(a.size() + b.size());
    std::set_union(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(both));
    both.erase(std::unique(both.begin(), both.end()), both.end());
    return both;
}

// The messages that may meet the subject condition, by the words of the subjects; none when every
// message may. The condition itself stays in the statement, which tests every message listed.
std::optional<std::vector<qint64>> SubjectCandidateIds(const QSqlDatabase& db, TMailFilter& filter) {
    const QStringList patterns = TMailFilter::LikePatterns(filter.Subject, QStringLiteral(";"), false);
    if (patterns.isEmpty())
        return std::nullopt;
    const MailTextIndex::SubjectCandidates candidates = MailTextIndex::CandidateSubjects(db, patterns);
    // Where more than one message in eight of the blocks with words may match, testing every header
    // row costs less than looking the candidates up one by one (measured at 100,000 messages).
    if (candidates.all || qint64(candidates.ids.size()) * 8 > candidates.worded)
        return std::nullopt;
    // The blocks without words (the open one) are tested now, so that the statement names its messages.
    QVariantList values;
    const QString condition = filter.SubjectCondition(&values);
    return Joined(candidates.ids, TestedIds(db, QStringLiteral("MailSearchHeader"), condition, values, {},
                                            candidates.testedRanges));
}

// The conditions tested on the search's upper-cased copies: the header columns on the header copy,
// the text in a table of its own, read only for the messages that the words of full blocks leave
// in doubt and the text signatures let through. The subject is tested only for the messages whose
// subject's words allow it.
void AddCopyConditions(const QSqlDatabase& db, TMailFilter& filter, TSearchStatement& statement) {
    filter.ColumnsUpperCased = true;
    filter.ColumnQualifier = QStringLiteral("ma.");
    QVariantList headerValues;
    QString header;
    for (const QString& condition : {filter.CCCondition(&headerValues), filter.FromCondition(&headerValues),
                                     filter.SubjectCondition(&headerValues), filter.ToCondition(&headerValues)})
        if (!condition.isEmpty())
            header += condition + QStringLiteral(" and ");
    if (!header.isEmpty()) {
        statement.sql += QStringLiteral(" and ") + TMailFilter::StripTrailingAnd(header);
        statement.values += headerValues;
    }
    filter.ColumnQualifier.clear();
    std::optional<std::vector<qint64>> ids = SubjectCandidateIds(db, filter);
    QVariantList bodyValues;
    const QString body = filter.BodyCondition(&bodyValues);
    if (!body.isEmpty()) {
        MailTextIndex::TextCandidates candidates =
            MailTextIndex::Candidates(db, TMailFilter::LikePatterns(filter.Body, QStringLiteral("\n"), true));
        if (candidates.all) {
            statement.sql += QStringLiteral(" and ma.ID in (select ID from MailSearchBody where ") + body + u')';
            statement.values += bodyValues;
        } else {
            // The messages let through are tested now, so that the list's statement names its messages.
            std::vector<qint64> found = std::move(candidates.sure);
            if (!candidates.tested.empty() || !candidates.testedRanges.empty())
                found = Joined(found, TestedIds(db, QStringLiteral("MailSearchBody"), body, bodyValues,
                                                candidates.tested, candidates.testedRanges));
            if (ids) {
                std::vector<qint64> both;
                std::set_intersection(ids->begin(), ids->end(), found.begin(), found.end(), std::back_inserter(both));
                found = std::move(both);
            }
            ids = std::move(found);
        }
    }
    if (ids)
        AddIdCondition(*ids, statement);
}

}  // namespace

TSearchStatement BuildSearchStatement(const TSearchCriteria& criteria, const std::optional<QSqlDatabase>& db) {
    const MailSchema::SearchTables tables = db ? MailSchema::SearchTablesOf(*db) : MailSchema::SearchTables();
    const bool copies = tables.copies && tables.textWords;
    const QString& select = copies ? CopySelect : SearchSelect;
    TSearchStatement statement{select, {}, select + InIdList};
    if (criteria.FolderId) {
        statement.sql += QStringLiteral(" and fo.ID=? ");
        statement.values.append(*criteria.FolderId);
    }
    TMailFilter filter;
    filter.Subject = criteria.Subject;
    filter.To = criteria.To;
    filter.CC = criteria.CC;
    filter.From = criteria.From;
    filter.Body = criteria.Body;
    if (copies) {
        AddCopyConditions(*db, filter, statement);
        return statement;
    }
    const QString where = filter.BuildWhere(&statement.values);
    if (!where.isEmpty())
        statement.sql += QStringLiteral(" and ") + where;
    return statement;
}
