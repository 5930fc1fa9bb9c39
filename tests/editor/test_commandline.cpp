// The editor's command line: the first argument that matches decides, in a fixed order.
#include "QtPrinters.h"
#include "uEditorCommandLine.h"

#include <gtest/gtest.h>

// Each row gives the arguments and the start the parser must return, and several rows fix the
// order. "/nm" ahead of "/rp=5" starts a new mail, a word the parser does not know is passed over,
// a file path decides only when it comes ahead of a switch, and "mailto:" with no address decides
// nothing. A switch must be a whole argument, since "/nm x" matches nothing, and its value is
// everything after the first "=": "/rp=1=2" gives "1=2".
TEST(EditorCommandLine, FirstMatchingArgumentDecides) {
    struct Case {
        QStringList args;
        TEditorStart::Kind kind;
        EditorMode mode;
        const char* value;
    };
    const Case cases[] = {
        {{}, TEditorStart::Nothing, emFile, ""},
        {{"/nm"}, TEditorStart::New, emNew, ""},
        {{"/NM"}, TEditorStart::New, emNew, ""},
        {{"/nm x"}, TEditorStart::Nothing, emFile, ""},
        {{"/nm", "/rp=5"}, TEditorStart::New, emNew, ""},
        {{"word", "/rp=5"}, TEditorStart::MessageId, emReply, "5"},
        {{"/pr=42"}, TEditorStart::MessageId, emView, "42"},
        {{"/PR=abc"}, TEditorStart::MessageId, emView, "abc"},
        {{"/ra=7"}, TEditorStart::MessageId, emReplyAll, "7"},
        {{"/fw=8"}, TEditorStart::MessageId, emForward, "8"},
        {{"/ed=9"}, TEditorStart::MessageId, emDraft, "9"},
        {{"/rp=1=2"}, TEditorStart::MessageId, emReply, "1=2"},
        {{"mailto:Ann@Example.ORG;;bob@x.org"}, TEditorStart::Mailto, emMailto, "ann@example.org;bob@x.org"},
        {{"mailto:a@x.org?subject=Hi"}, TEditorStart::Mailto, emMailto, "a@x.org?subject=hi"},
        {{"mailto:", "/nm"}, TEditorStart::New, emNew, ""},
        {{"mailto:x@y.eml"}, TEditorStart::File, emFile, "mailto:x@y.eml"},
        {{"/mapisend=/w/{A}/File.EML"}, TEditorStart::MapiSend, emMapiSend, "/w/{A}/File.EML"},
        {{"/home/u/Mail.EML"}, TEditorStart::File, emFile, "/home/u/Mail.EML"},
        {{"/rp=3", "/home/u/m.eml"}, TEditorStart::MessageId, emReply, "3"},
        {{"/home/u/m.eml", "/rp=3"}, TEditorStart::File, emFile, "/home/u/m.eml"},
    };
    for (const Case& c : cases) {
        // The trace names a failing row by its arguments joined with blanks.
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        const TEditorStart s = ParseEditorCommandLine(c.args);
        EXPECT_EQ(s.kind, c.kind);
        // A Nothing start carries no mode, so the emFile written in those rows is never compared.
        if (s.kind != TEditorStart::Nothing)
            EXPECT_EQ(int(s.mode), int(c.mode));
        // For mailto rows the value comes back lowercased, with the empty entry between ";;"
        // dropped.
        EXPECT_EQ(s.value, QString::fromUtf8(c.value));
    }
}
