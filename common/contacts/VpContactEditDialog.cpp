/*
 * Builds one form row per VpContactFields entry whose column the store has: Note as a multi-line
 * edit, PhoneN as a line edit with a type combo when PhoneTypeN exists, everything else as a line
 * edit. Widgets are kept by column or phone number, and Contact() copies the contact given at
 * construction and overwrites only the fields that have a widget, so columns the dialog does not
 * show keep their values.
 */
#include "VpContactEditDialog.h"

#include "VpContactFields.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>

TVpContactEditDialog::TVpContactEditDialog(const TVpContactStore& store, const TVpContact& contact, QWidget* parent)
    : QDialog(parent), m_contact(contact) {
    setObjectName(QStringLiteral("VpContactEditDialog"));
    // A RecordID of 0 marks a contact not yet stored.
    setWindowTitle(contact.RecordID == 0 ? QStringLiteral("New Contact") : QStringLiteral("Edit Contact"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* form = new QFormLayout;
    for (const TVpContactField& field : VpContactFields) {
        const QString column = QLatin1String(field.column);
        if (!store.HasColumn(column))
            continue;
        if (column == QLatin1String("Note")) {
            m_note = new QPlainTextEdit(contact.Text(column), this);
            m_note->setObjectName(column);
            m_noteColumn = column;
            form->addRow(QLatin1String(field.caption), m_note);
            continue;
        }
        auto* edit = new QLineEdit(contact.Text(column), this);
        edit->setObjectName(column);
        m_edits.insert(column, edit);
        // Example: "Phone3" gives mid(5) = "3", phone 3 and type column PhoneType3; any column not
        // starting with Phone gives 0 and gets no combo.
        const int phone = column.startsWith(QLatin1String("Phone")) ? column.mid(5).toInt() : 0;
        const QString typeColumn = QStringLiteral("PhoneType%1").arg(phone);
        if (phone > 0 && store.HasColumn(typeColumn)) {
            auto* type = new QComboBox(this);
            type->setObjectName(typeColumn);
            for (const TVpPhoneType& t : VpPhoneTypes)
                type->addItem(QLatin1String(t.caption), t.code);
            // findData gives -1 for a stored code not in VpPhoneTypes; the max falls back to the
            // first entry, "Phone" (code 0).
            type->setCurrentIndex(std::max(0, type->findData(contact.Fields.value(typeColumn).toInt())));
            m_types.insert(phone, type);
            auto* row = new QHBoxLayout;
            row->addWidget(type);
            row->addWidget(edit, 1);
            form->addRow(QLatin1String(field.caption), row);
        } else {
            form->addRow(QLatin1String(field.caption), edit);
        }
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

// Phone types are stored as the combo's int code, not its caption.
TVpContact TVpContactEditDialog::Contact() const {
    TVpContact c = m_contact;
    for (auto it = m_edits.constBegin(); it != m_edits.constEnd(); ++it)
        c.Fields.insert(it.key(), it.value()->text());
    for (auto it = m_types.constBegin(); it != m_types.constEnd(); ++it)
        c.Fields.insert(QStringLiteral("PhoneType%1").arg(it.key()), it.value()->currentData());
    if (m_note)
        c.Fields.insert(m_noteColumn, m_note->toPlainText());
    return c;
}
