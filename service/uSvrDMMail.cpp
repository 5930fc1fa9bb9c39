// The data module's work on e-mail objects: rebuilding the outbox messages for sending.
#include "EmailBundle.h"
#include "EmailObject.h"
#include "uSvrDM.h"

TOutboxBundle TServerDataModule::BuildOutboxBundle() const {
    TOutboxBundle out;
    out.bundle = std::make_unique<EmailBundle>();
    for (TOutboxRow& row : LoadOutboxRows()) {
        if (row.source.isEmpty()) {
            out.skipped.emplace_back(row.mailId, QStringLiteral("The stored message is empty"));
            continue;
        }
        try {
            std::unique_ptr<EmailObject> email = EmailObject::fromBytes(row.source);
            // The editor stores composed messages without their attachments: put them back.
            for (const TStoredAttachment& a : row.attachments)
                email->addDataAttachment(a.fileName, a.data);
            out.bundle->addEmail(std::move(email));
            out.mailIds.push_back(row.mailId);
        } catch (const NuvixError& e) {
            out.skipped.emplace_back(row.mailId, e.text());
        }
    }
    return out;
}
