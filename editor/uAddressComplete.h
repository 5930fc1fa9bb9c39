#pragma once
// Address completion for the editor's three address fields: while the user types, a list of the
// matching names and addresses of the completion table drops down below the caret; choosing an
// entry completes the address being typed. The fields also grow with their line count.
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class QListWidget;
class QPlainTextEdit;
class QWidget;

class TAddressCompletion : public QObject {
    Q_OBJECT
public:
    // The list is a child of `window`; `fields` are the To, Cc and Bcc edits.
    TAddressCompletion(QWidget* window, const QList<QPlainTextEdit*>& fields);

    QListWidget* SuggestionList() const { return m_list; }
    // The field the list was last filled for.
    QPlainTextEdit* ListField() const { return m_listField; }

    // The part of a field's text being typed: after the last ";", trimmed; the whole text (line
    // breaks removed) when that is empty.
    static QString Fragment(const QString& fieldText);
    // The names that begin with `fragment` ignoring case (the suite's one case mapping; every
    // character literal), in the given order, each spelling once ignoring case.
    static QStringList Matches(const QStringList& names, const QString& fragment);
    // The field's text after choosing `choice` for what is being typed.
    static QString AcceptedText(const QString& fieldText, const QString& choice);

    void UpdateAddressSuggestions(QPlainTextEdit* field);
    void AcceptAddressSuggestion();
    static void FitAddressEditHeight(QPlainTextEdit* field);
    static int AddressLineHeight(const QPlainTextEdit* field);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AddressEditKeyDown(int key);
    bool SuggestionListKeyDown(int key);
    void PlaceList(QPlainTextEdit* field);

    QWidget* m_window;
    QList<QPlainTextEdit*> m_fields;
    QListWidget* m_list;
    QPlainTextEdit* m_listField = nullptr;
};
