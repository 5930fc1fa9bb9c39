/*
 * Turns the program's parameters into "-name value" switches and decides from "-f" and "-r"
 * whether to open the window or run rules. The constructor joins and cuts the parameters once. The
 * lookup methods then scan the stored pieces and return the first one whose name matches.
 */
#include "uCmdLineHandler.h"

#include "StrMan.h"
#include "core/CaseMap.h"
#include "uDataUtilities.h"

#include <optional>

namespace {

// The switch name is the piece's first word, the value the rest after the first blank.
QString SwitchName(const QString& piece) {
    // The piece "f 12" gives name "f" and value "12"; "r" alone gives an empty value.
    const qsizetype blank = piece.indexOf(u' ');
    return blank < 0 ? piece : piece.left(blank);
}

QString SwitchValue(const QString& piece) {
    const qsizetype blank = piece.indexOf(u' ');
    return blank < 0 ? QString() : piece.mid(blank + 1);
}

}  // namespace

TCmdLineHandler::TCmdLineHandler(const QStringList& parameters) {
    QString line;
    // A blank before every parameter, so {"-f", "12"} becomes " -f 12".
    for (const QString& p : parameters)
        line += u' ' + p;
    StringManager.Parse(QStringLiteral("-"), line, true, true, &m_pieces);
    // This drops empty pieces, such as the text before the first "-". Walking backwards keeps
    // removeAt from shifting pieces not yet visited.
    for (qsizetype i = m_pieces.size() - 1; i >= 0; --i)
        if (m_pieces.at(i).isEmpty())
            m_pieces.removeAt(i);
}

QString TCmdLineHandler::GetSwitchValue(const QString& name) const {
    // Both sides are upper-cased, so "-F" matches "f".
    const QString wanted = CaseMap::upper(name);
    for (const QString& piece : m_pieces)
        if (CaseMap::upper(SwitchName(piece)) == wanted)
            return SwitchValue(piece);
    return {};
}

bool TCmdLineHandler::IsSwitchInteger(const QString& name) const {
    return TryStrToInt(GetSwitchValue(name)).has_value();
}

int TCmdLineHandler::GetSwitchInt(const QString& name) const {
    return StrToInt(GetSwitchValue(name));
}

TRuleRunRequest DecideRuleRun(const TCmdLineHandler& handler) {
    const QString f = handler.GetSwitchValue(QStringLiteral("f"));
    const QString r = handler.GetSwitchValue(QStringLiteral("r"));
    const bool oneRule = handler.IsSwitchInteger(QStringLiteral("r"));
    // "-r" without "-f" runs on the staging folder: one rule for a whole number, otherwise all
    // active rules.
    if (f.isEmpty() && !r.isEmpty()) {
        if (oneRule)
            return {TRuleRunRequest::OneRule, handler.GetSwitchInt(QStringLiteral("r")), StagingFolderId};
        return {TRuleRunRequest::AllRules, 0, StagingFolderId};
    }
    if (!f.isEmpty()) {
        // This raises for a non-number "-f" before "-r" is looked at.
        const int folderId = handler.GetSwitchInt(QStringLiteral("f"));  // converted first, as the value of -f
        if (oneRule)
            return {TRuleRunRequest::OneRule, handler.GetSwitchInt(QStringLiteral("r")), folderId};
        return {TRuleRunRequest::AllRules, 0, folderId};
    }
    // Neither switch, or an "-f" of only blanks, leaves the default OpenWindow.
    return {};
}
