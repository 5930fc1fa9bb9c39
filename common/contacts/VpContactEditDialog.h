#pragma once
// TVpContactEditDialog: edits every field of one contact that the store's table has.
#include "VpContactStore.h"

#include <QDialog>
#include <QHash>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

class TVpContactEditDialog : public QDialog {
    Q_OBJECT
public:
    TVpContactEditDialog(const TVpContactStore& store, const TVpContact& contact, QWidget* parent = nullptr);

    // The contact with the dialog's values.
    TVpContact Contact() const;
    QLineEdit* Edit(const QString& column) const { return m_edits.value(column); }
    QComboBox* PhoneType(int phone) const { return m_types.value(phone); }

private:
    TVpContact m_contact;
    QHash<QString, QLineEdit*> m_edits;
    QHash<int, QComboBox*> m_types;
    QPlainTextEdit* m_note = nullptr;
    QString m_noteColumn;
};
