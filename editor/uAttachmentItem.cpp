#include "uAttachmentItem.h"

#include "FileNames.h"

#include <QCollator>

TAttachmentItem::TAttachmentItem(std::unique_ptr<TMailAttachement> attachment, const QIcon& icon)
    : QListWidgetItem(icon, MailFileNames::withoutDirectionTurns(attachment->FileName)),
      m_attachment(std::move(attachment)) {
    // A name is text, never markup, in its tip too: marked as rich text, its escapes show as written.
    setToolTip(QStringLiteral("<qt>%1</qt>").arg(text().toHtmlEscaped()));
}

bool TAttachmentItem::operator<(const QListWidgetItem& other) const {
    static const QCollator collator = [] {
        QCollator c;
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator.compare(text(), other.text()) < 0;
}
