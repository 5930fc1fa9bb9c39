#pragma once
// The shell path of a folder as programs pass it on the command line:
// "/e,::{<My Computer>}\::{<junction>}\Name\Name...". Callers that split their parameters like a
// shell cut a name with a blank into two arguments, so the arguments are joined again first.
#include <QStringList>
#include <QUuid>

namespace Shell {

struct ShellPath {
    QList<QUuid> classIds;  // the "::{...}" elements in order
    QStringList names;      // the names after them, in order
    bool isEmpty() const { return classIds.isEmpty() && names.isEmpty(); }
};

// Joins the arguments with one blank, drops a leading "/e," (any case) and splits at "\".
// Elements are class IDs while they have the "::{...}" form; empty elements are dropped.
ShellPath ParseShellPath(const QStringList& arguments);

}  // namespace Shell
