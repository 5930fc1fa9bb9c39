#pragma once
// One item of the editor's attachment list: it owns its attachment object, and the list sorts
// its items by name the way people read them (ignoring case).
#include "uMailAttachement.h"

#include <QListWidgetItem>
#include <memory>

class TAttachmentItem : public QListWidgetItem {
public:
    TAttachmentItem(std::unique_ptr<TMailAttachement> attachment, const QIcon& icon);
    TMailAttachement* Attachment() const { return m_attachment.get(); }
    bool operator<(const QListWidgetItem& other) const override;

private:
    std::unique_ptr<TMailAttachement> m_attachment;
};
