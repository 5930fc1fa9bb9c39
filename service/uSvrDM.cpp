/*
 * Rebuilds the outbox messages into one EmailBundle for sending, and moves a sent message to the
 * sent folder. A message's ID joins mailIds only after its email has joined the bundle, so the two
 * stay in step even when rows are skipped.
 */
#include "uSvrDM.h"

#include "EmailBundle.h"
#include "EmailObject.h"
#include "core/NuvixError.h"
#include "store/FolderRows.h"
#include "store/MailRows.h"
#include "uDataUtilities.h"
#include "uNotify.h"

TOutboxBundle TServerDataModule::BuildOutboxBundle() const {
    TOutboxBundle out;
    out.bundle = std::make_unique<EmailBundle>();
    const int outbox = FolderRows::FolderOfType(folOutBox, -1);
    // Without an outbox the bundle is empty, not null.
    if (outbox == -1)
        return out;
    for (TOutboxRow& row : MailRows::LoadFolderForSending(outbox)) {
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
            // A message that fails to parse or to take an attachment is skipped with its reason;
            // the others still go.
            out.skipped.emplace_back(row.mailId, e.text());
        }
    }
    return out;
}

void TServerDataModule::MoveMailToSent(int mailId) const {
    const int sent = FolderRows::FolderOfType(folSent, -1);
    if (sent != -1)
        MoveMailToFolder(mailId, sent);
    // The notify file is written even when there is no sent folder and nothing moved.
    WriteShellNotifyFile();
}
