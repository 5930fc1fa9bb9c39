/*
 * Turns the editor's arguments into one TEditorStart by testing them in order and returning at the
 * first match. Within an argument the tests run in a fixed order: "/pr=x.eml" counts as a file,
 * because the ".eml" test comes before "/pr=". Values keep the argument's case, except mailto
 * addresses, which are cut from the lower-cased copy.
 */
#include "uEditorCommandLine.h"

#include "StrMan.h"

namespace {

QString afterFirstEquals(const QString& argument) { return StringManager.TextAfter(QStringLiteral("="), argument, 1); }

}  // namespace

TEditorStart ParseEditorCommandLine(const QStringList& arguments) {
    static const struct {
        const char* prefix;
        EditorMode mode;
    } idSwitchesAfterMailto[] = {{"/rp=", emReply}, {"/ra=", emReplyAll}, {"/ed=", emDraft}, {"/fw=", emForward}};

    for (const QString& argument : arguments) {
        const QString lower = argument.toLower();
        if (lower.startsWith(QLatin1String("/mapisend=")))
            return {TEditorStart::MapiSend, emMapiSend, afterFirstEquals(argument)};
        if (lower.endsWith(QLatin1String(".eml")))
            return {TEditorStart::File, emFile, argument};
        if (lower.startsWith(QLatin1String("/pr=")))
            return {TEditorStart::MessageId, emView, afterFirstEquals(argument)};
        if (lower == QLatin1String("/nm"))
            return {TEditorStart::New, emNew, {}};
        // "mailto:" is 7 characters, so this needs at least one more; a bare "mailto:" falls
        // through to the later switches.
        if (lower.startsWith(QLatin1String("mailto:")) && lower.size() > 7) {
            const QString to = StringManager.Replace(QStringLiteral(";;"), QStringLiteral(";"), {}, false, false,
                                                     false, lower.mid(7));
            return {TEditorStart::Mailto, emMailto, to};
        }
        for (const auto& s : idSwitchesAfterMailto)
            if (lower.startsWith(QLatin1String(s.prefix)))
                return {TEditorStart::MessageId, s.mode, afterFirstEquals(argument)};
    }
    return {};
}
