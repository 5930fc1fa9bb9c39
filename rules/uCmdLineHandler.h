#pragma once
// TCmdLineHandler: the rule manager's command line as "-name value" switches. The parameters are
// joined with blanks and cut at every "-"; each piece is trimmed, its first word is the switch
// name (compared ignoring case) and the rest its value. A "-" inside a value starts a new piece.
#include "uConvert.h"

#include <QString>
#include <QStringList>

class TCmdLineHandler {
public:
    // The program's parameters, without the program name.
    explicit TCmdLineHandler(const QStringList& parameters);

    const QStringList& Pieces() const { return m_pieces; }
    // The value of the first piece with that switch name; empty when there is none or it has no value.
    QString GetSwitchValue(const QString& name) const;
    // Whether the value converts to a 32-bit whole number (an empty value does not).
    bool IsSwitchInteger(const QString& name) const;
    // The value as a whole number; raises EConvertError when it is none.
    int GetSwitchInt(const QString& name) const;

private:
    QStringList m_pieces;
};

// What a start of the rule manager asks for: the window, or rules run without one.
struct TRuleRunRequest {
    enum Kind { OpenWindow, AllRules, OneRule } kind = OpenWindow;
    int ruleId = 0;
    int folderId = 0;
};

// Reads the switches the way the program start does: "-r" alone runs on the staging folder, "-f"
// names the folder, a whole-number "-r" names one rule; raises EConvertError for an "-f" value that
// is not a whole number. Any other switch has no effect.
TRuleRunRequest DecideRuleRun(const TCmdLineHandler& handler);
