/*
 * A dialog that lists address-book contacts in a grid, filtered by three edits, and appends the
 * chosen contact's e-mail to a target line edit. The constructor builds the grid model once
 * through OpenContacts. Each edit change and each non-spontaneous show refills the grid through
 * RefillContacts, which queries the store and makes the first row current. AddSelectedAddress
 * reads the e-mail cell of the current row and appends it after ";" unless the target already
 * holds it. Without a store the model stays null, and refilling or adding does nothing.
 */
#include "uPickAdress.h"

#include "core/CaseMap.h"
#include "store/ContactRows.h"
#include "ui_uPickAdress.h"
#include "uDataUtilities.h"

#include <QHeaderView>
#include <QShowEvent>
#include <QStandardItemModel>

namespace {

// These are the header captions in column order; kEmailColumn must match the position of the
// e-mail both here and in the rows RefillContacts builds.
const char* const kTitles[] = {"First name", "Last name", "email"};
constexpr int kEmailColumn = 2;

}  // namespace

TPickAdress::TPickAdress(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::PickAdress>()) {
    ui->setupUi(this);
    for (QLineEdit* edit : {ui->EditFirstName, ui->EditLastName, ui->EditEmail})
        connect(edit, &QLineEdit::textChanged, this, &TPickAdress::EditEmailChange);
    connect(ui->Button3, &QPushButton::clicked, this, &TPickAdress::Button3Click);
    connect(ui->Button2, &QPushButton::clicked, this, &TPickAdress::Button2Click);
    connect(ui->Button1, &QPushButton::clicked, this, &TPickAdress::Button1Click);
    OpenContacts();
}

TPickAdress::~TPickAdress() = default;

void TPickAdress::OpenContacts() {
    // Deleting the old model and resetting the pointer lets a repeated call start over; with no
    // store the pointer stays null, and RefillContacts and AddSelectedAddress test for that.
    delete m_contacts;
    m_contacts = nullptr;
    if (!MailDatabase())
        return;  // no store: the dialog shows an empty grid and adds nothing
    m_contacts = new QStandardItemModel(this);
    // The model is set on the view before SetupGridColumns, because setColumnWidth acts on the
    // columns of the view's model.
    ui->DBGrid1->setModel(m_contacts);
    SetupGridColumns();
    RefillContacts();
}

void TPickAdress::SetupGridColumns() {
    m_contacts->setColumnCount(3);
    for (int i = 0; i < 3; ++i) {
        m_contacts->setHeaderData(i, Qt::Horizontal, QString::fromLatin1(kTitles[i]));
        ui->DBGrid1->setColumnWidth(i, 140);
    }
}

void TPickAdress::RefillContacts() {
    if (!m_contacts)
        return;
    // This removes only the rows; the column count and headers stay.
    m_contacts->removeRows(0, m_contacts->rowCount());
    // The three edit texts are the filter; a nullopt result leaves the grid empty.
    const std::optional<QList<TContactRow>> contacts = ContactRows::FindContacts(
        {ui->EditFirstName->text(), ui->EditLastName->text(), ui->EditEmail->text()});
    if (!contacts)
        return;
    for (const TContactRow& contact : *contacts) {
        QList<QStandardItem*> row;
        for (const QString& text : {contact.FirstName, contact.LastName, contact.EMail}) {
            auto* item = new QStandardItem(text);
            // The cells are read-only, because the grid is only for picking.
            item->setEditable(false);
            row.append(item);
        }
        m_contacts->appendRow(row);
    }
    // A data grid always has a current row: OK and Add take the first contact when none is clicked.
    if (m_contacts->rowCount() > 0)
        ui->DBGrid1->setCurrentIndex(m_contacts->index(0, 0));
}

void TPickAdress::AddSelectedAddress() {
    if (!m_targetEdit || !m_contacts)
        return;
    const QModelIndex current = ui->DBGrid1->currentIndex();
    if (!current.isValid())
        return;
    // The address is always taken from the e-mail column of the current row, whichever cell was
    // clicked.
    const QString address = m_contacts->index(current.row(), kEmailColumn).data().toString();
    const QString text = m_targetEdit->text();
    // Whole addresses only: "ann@x.org" is not in "joann@x.org".
    for (const QString& item : text.split(u';', Qt::SkipEmptyParts))
        if (CaseMap::sameIgnoringCase(item.trimmed(), address))
            return;
    m_targetEdit->setText(text.isEmpty() ? address : text + u';' + address);
    m_targetEdit->update();
}

void TPickAdress::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A spontaneous show, such as a restore from minimized, does not clear the filter.
    if (!event->spontaneous())
        FormShow();
}

void TPickAdress::FormShow() {
    for (QLineEdit* edit : {ui->EditFirstName, ui->EditLastName, ui->EditEmail})
        edit->clear();
    RefillContacts();  // also when the boxes were empty already
}

void TPickAdress::EditEmailChange() { RefillContacts(); }

void TPickAdress::Button3Click() { AddSelectedAddress(); }

void TPickAdress::Button2Click() {
    // OK adds and closes with accept, Button3 adds and keeps the dialog open, and Button1 closes
    // without adding.
    AddSelectedAddress();
    accept();
}

void TPickAdress::Button1Click() { reject(); }
