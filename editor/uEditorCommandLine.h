#pragma once
// The editor's command line: one argument names what the process does with its one message.
// Every program that starts the editor builds one of these.
#include <QString>
#include <QStringList>

enum EditorMode : quint8 {
    emFile = 0,      // a path ending in ".eml"
    emView = 1,      // "/pr=<ID>"
    emNew = 2,       // "/nm"
    emReply = 3,     // "/rp=<ID>"
    emReplyAll = 4,  // "/ra=<ID>"
    emForward = 5,   // "/fw=<ID>"
    emDraft = 6,     // "/ed=<ID>"
    emMapiSend = 7,  // "/mapisend=<path>"
    emMailto = 8,    // "mailto:<addresses>"
};

struct TEditorStart {
    enum Kind { Nothing, MapiSend, File, MessageId, New, Mailto };
    Kind kind = Nothing;
    EditorMode mode = emFile;
    // MapiSend and File: the path as given; MessageId: the text after "="; Mailto: the lower-cased
    // addresses with ";;" made ";".
    QString value;
};

// The first argument that matches decides; each is compared in lower case, in the order
// "/mapisend=", ".eml", "/pr=", "/nm", "mailto:" (with something after it), "/rp=", "/ra=",
// "/ed=", "/fw=". Nothing when no argument matches.
TEditorStart ParseEditorCommandLine(const QStringList& arguments);
