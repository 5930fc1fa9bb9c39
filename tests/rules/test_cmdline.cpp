// The rule manager's command line: pieces, switch values and what a start runs.
#include "QtPrinters.h"
#include "uCmdLineHandler.h"
#include "uDataUtilities.h"

#include <gtest/gtest.h>

namespace {

using Kind = TRuleRunRequest::Kind;

TEST(CmdLineHandler, PiecesAreTrimmedTextsBetweenMinusSigns) {
    const struct {
        QStringList parameters;
        QStringList pieces;
    } cases[] = {
        {{}, {}},
        {{"-f", "3", "-r", "2"}, {"f 3", "r 2"}},
        {{"-f", "3-r", "2"}, {"f 3", "r 2"}},             // a minus sign inside a parameter starts a piece
        {{"-f", "-1"}, {"f", "1"}},
        {{"  -R \t 5  "}, {"R 5"}},                        // runs of blanks and controls become one blank
        {{"-r", "a  b", "-", "-"}, {"r a b"}},             // empty pieces are dropped
        {{"x", "-r", "1"}, {"x", "r 1"}},                  // text before the first switch is a piece too
        {{"-f", "3", "-r", "2", "-r", "9"}, {"f 3", "r 2", "r 9"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TCmdLineHandler(c.parameters).Pieces(), c.pieces) << c.parameters.join('|').toStdString();
}

TEST(CmdLineHandler, SwitchValuesIgnoreTheCaseOfNames) {
    const TCmdLineHandler h({"-F", "3", "-r", "+5", "-x", "0x10", "-n", "2147483648", "-e", "-b"});
    EXPECT_EQ(h.GetSwitchValue("f"), "3");
    EXPECT_EQ(h.GetSwitchValue("R"), "+5");
    EXPECT_EQ(h.GetSwitchValue("b"), "");  // a switch without a value
    EXPECT_EQ(h.GetSwitchValue("q"), "");
    EXPECT_TRUE(h.IsSwitchInteger("f"));
    EXPECT_EQ(h.GetSwitchInt("r"), 5);
    EXPECT_FALSE(h.IsSwitchInteger("x"));   // no hexadecimal
    EXPECT_FALSE(h.IsSwitchInteger("n"));   // beyond 32 bits
    EXPECT_FALSE(h.IsSwitchInteger("b"));
    EXPECT_FALSE(h.IsSwitchInteger("q"));
    try {
        h.GetSwitchInt("x");
        ADD_FAILURE() << "no conversion error";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.text(), "'0x10' is not a valid integer value");
    }
}

TEST(CmdLineHandler, DecidesWhatAStartRuns) {
    const struct {
        QStringList parameters;
        Kind kind;
        int ruleId;
        int folderId;
    } cases[] = {
        {{}, Kind::OpenWindow, 0, 0},
        {{"-r"}, Kind::OpenWindow, 0, 0},                       // -r without a value
        {{"-R", "5"}, Kind::OneRule, 5, StagingFolderId},        // names ignore case
        {{"-r", "all"}, Kind::AllRules, 0, StagingFolderId},
        {{"-r", "0x10"}, Kind::AllRules, 0, StagingFolderId},
        {{"-f", "2", "-r", "x"}, Kind::AllRules, 0, 2},
        {{"-f", "3"}, Kind::AllRules, 0, 3},
        {{"-f", "3", "-r"}, Kind::AllRules, 0, 3},
        {{"-r", "4", "-f", "2"}, Kind::OneRule, 4, 2},           // the order of the switches does not matter
        {{"-f", "3", "-r", "2", "-r", "9"}, Kind::OneRule, 2, 3},  // the first r wins
        {{"-f", "3-r", "2"}, Kind::OneRule, 2, 3},
        {{"-f", "-1"}, Kind::OpenWindow, 0, 0},                  // the minus sign of -1 starts a piece
        {{"-x", "1"}, Kind::OpenWindow, 0, 0},
        {{"-b"}, Kind::OpenWindow, 0, 0},
        {{"-b", "-f", "4"}, Kind::AllRules, 0, 4},
    };
    for (const auto& c : cases) {
        const TRuleRunRequest r = DecideRuleRun(TCmdLineHandler(c.parameters));
        const std::string name = c.parameters.join(' ').toStdString();
        EXPECT_EQ(r.kind, c.kind) << name;
        if (r.kind == Kind::OneRule) {
            EXPECT_EQ(r.ruleId, c.ruleId) << name;
        }
        if (r.kind != Kind::OpenWindow) {
            EXPECT_EQ(r.folderId, c.folderId) << name;
        }
    }
    for (const QStringList& bad : {QStringList{"-f", "abc"}, QStringList{"-f", "abc", "-r", "2"}, QStringList{"-r", "2", "-f", "1.5"}})
        EXPECT_THROW(DecideRuleRun(TCmdLineHandler(bad)), EConvertError) << bad.join(' ').toStdString();
}

}  // namespace
