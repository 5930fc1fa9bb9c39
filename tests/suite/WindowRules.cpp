#include "WindowRules.h"

#include "cMailListView.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSet>
#include <QTabWidget>
#include <QWidget>

namespace {

// Names a person reads that are names of stored folders, not of code.
const QStringList kStoredNames = {QStringLiteral("InBox"), QStringLiteral("OutBox")};

QString Plain(QString text) {
    text.remove(QLatin1Char('&'));
    text = text.trimmed();
    while (text.endsWith(QLatin1Char('.')) || text.endsWith(QLatin1Char(':')))
        text.chop(1);
    return text.trimmed();
}

void MenuTexts(const QMenu* menu, QStringList& texts) {
    texts << menu->title();
    for (const QAction* a : menu->actions()) {
        if (!a->isVisible() || a->isSeparator())
            continue;
        texts << a->text() << a->toolTip();
        if (a->menu())
            MenuTexts(a->menu(), texts);
    }
}

// The texts of one widget a person can read: captions, titles and tool tips.
QStringList TextsOf(const QWidget* w) {
    QStringList texts{w->toolTip()};
    if (const auto* button = qobject_cast<const QAbstractButton*>(w))
        texts << button->text();
    else if (const auto* label = qobject_cast<const QLabel*>(w))
        texts << label->text();
    else if (const auto* box = qobject_cast<const QGroupBox*>(w))
        texts << box->title();
    else if (const auto* edit = qobject_cast<const QLineEdit*>(w))
        texts << edit->placeholderText();
    if (const auto* tabs = qobject_cast<const QTabWidget*>(w))
        for (int i = 0; i < tabs->count(); ++i)
            texts << tabs->tabText(i) << tabs->tabToolTip(i);
    if (const auto* bar = qobject_cast<const QMenuBar*>(w))
        for (const QAction* a : bar->actions())
            if (a->isVisible() && a->menu())
                MenuTexts(a->menu(), texts);
    if (const auto* menu = qobject_cast<const QMenu*>(w))
        MenuTexts(menu, texts);
    return texts;
}

// A control a person clicks or types into: two of them side by side must not cover each other.
bool IsControl(const QWidget* w) {
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QAbstractScrollArea*>(w);
}

// Controls of one parent that overlap by more than a frame's width.
QStringList CoveredControls(const QString& name, QWidget* window) {
    QStringList faults;
    QList<QWidget*> parents = window->findChildren<QWidget*>();
    parents.prepend(window);
    for (const QWidget* parent : parents) {
        if (parent != window && !parent->isVisibleTo(window))
            continue;
        QList<const QWidget*> controls;
        for (const QWidget* w : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (!w->isWindow() && w->isVisibleTo(window) && IsControl(w))
                controls << w;
        for (qsizetype i = 0; i < controls.size(); ++i)
            for (qsizetype j = i + 1; j < controls.size(); ++j) {
                const QRect both = controls[i]->geometry().intersected(controls[j]->geometry());
                if (both.width() > 2 && both.height() > 2)
                    faults << QStringLiteral("%1: %2 and %3 cover each other")
                                  .arg(name, controls[i]->objectName(), controls[j]->objectName());
            }
    }
    return faults;
}

}  // namespace

bool LooksLikeCodeName(const QString& text, const QStringList& names) {
    const QString plain = Plain(text);
    if (plain.isEmpty() || kStoredNames.contains(plain))
        return false;
    // A name of the window's objects that no one would write as a word ("Button1", "N3"); a plain
    // word that names an object too ("Title", the field's name) is still a word.
    static const QRegularExpression numbered(QStringLiteral("^[A-Za-z]+[0-9_][A-Za-z0-9_]*$"));
    if (names.contains(plain) && numbered.match(plain).hasMatch())
        return true;
    // One word with a capital inside it after a small letter ("EditorItalic"), or two capitals
    // before small letters as class names start ("FTrovik", "TThemesForm").
    static const QRegularExpression camel(QStringLiteral("^[A-Za-z][a-z0-9]*[a-z][A-Z][A-Za-z0-9]*$"));
    static const QRegularExpression prefixed(QStringLiteral("^[TF][A-Z][a-z][A-Za-z0-9]*$"));
    return camel.match(plain).hasMatch() || prefixed.match(plain).hasMatch();
}

QStringList WindowRuleFaults(const QString& name, QWidget* window, const QSize& screen) {
    QStringList faults;
    const QSize size = window->frameGeometry().size();
    if (size.width() > screen.width() || size.height() > screen.height())
        faults << QStringLiteral("%1: %2x%3 does not fit a %4x%5 screen")
                      .arg(name)
                      .arg(size.width())
                      .arg(size.height())
                      .arg(screen.width())
                      .arg(screen.height());

    QStringList names{window->objectName(), QString::fromLatin1(window->metaObject()->className())};
    for (const QObject* o : window->findChildren<QObject*>()) {
        names << o->objectName();
        names << QString::fromLatin1(o->metaObject()->className());
    }
    names.removeAll(QString());
    const auto check = [&](const QString& text, const QString& where) {
        if (LooksLikeCodeName(text, names))
            faults << QStringLiteral("%1: %2 reads \"%3\", a name from the code").arg(name, where, text);
    };
    check(window->windowTitle(), QStringLiteral("the title"));
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    widgets.prepend(window);
    for (const QWidget* w : widgets) {
        if (w != window && !w->isVisibleTo(window))
            continue;
        for (const QString& text : TextsOf(w))
            check(text, w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName());
    }

    // A message list gets room: at least half of the height of its window, or of the folder view
    // that holds it inside the folder browser.
    for (const TMailListView* list : window->findChildren<TMailListView*>()) {
        if (!list->isVisibleTo(window))
            continue;
        const QWidget* room = list->parentWidget();
        while (room != window && !room->inherits("TMailListSxShellViewForm"))
            room = room->parentWidget();
        if (list->height() * 2 < room->height())
            faults << QStringLiteral("%1: the message list is %2 of %3 pixels high")
                          .arg(name)
                          .arg(list->height())
                          .arg(room->height());
    }
    // A message in a preview can be read: the preview (its page and the attachment strip) keeps
    // 180 pixels, about seven lines of the message while the strip is folded, whatever height the
    // list was given before (dragged, or kept from a larger window).
    constexpr int readablePreview = 180;
    for (const QWidget* preview : window->findChildren<QWidget*>(QStringLiteral("FrameBrowser"))) {
        if (!preview->inherits("TFrameBrowser") || !preview->isVisibleTo(window))
            continue;
        if (preview->height() < readablePreview)
            faults << QStringLiteral("%1: the preview is %2 pixels high").arg(name).arg(preview->height());
    }
    faults << CoveredControls(name, window);
    return faults;
}
