#pragma once
// The rules every window a person meets keeps, checked on a window as it is on screen: it fits a
// laptop's screen at its default size, none of its visible texts is a name from the code (an
// object or class name where a caption, title or tool tip belongs), a message list gets at
// least half of its window's height, a message's preview keeps room for about seven lines of it,
// and no control covers another beside it.
#include <QSize>
#include <QStringList>

class QWidget;

// The faults of the window, each a line naming the window and what is wrong; empty when it keeps
// every rule.
QStringList WindowRuleFaults(const QString& name, QWidget* window, const QSize& screen);

// Whether a visible text reads like a name from the code rather than words: a numbered name of
// the window's objects ("Button1"), or one word joined in camel case ("ThemesForm", "FTrovik").
bool LooksLikeCodeName(const QString& text, const QStringList& names);
