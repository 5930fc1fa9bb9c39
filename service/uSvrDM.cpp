#include "uSvrDM.h"

#include "store/FolderRows.h"
#include "store/GlobalSettings.h"
#include "store/MailRows.h"
#include "store/Pop3AccountStore.h"
#include "store/UidlRows.h"
#include "uDataUtilities.h"
#include "uNotify.h"

bool TServerDataModule::GetAutoSendReceive() const { return GlobalSettings::LoadOrDefaults().SendAndReceive; }

int TServerDataModule::GetSendReceiveInterval() const {
    return GlobalSettings::SendReceiveInterval(GlobalSettings::LoadOrDefaults());
}

int TServerDataModule::GetInboxFolderId() const { return FolderRows::FolderOfType(folInBox, -1); }
int TServerDataModule::GetOutboxFolderId() const { return FolderRows::FolderOfType(folOutBox, -1); }
int TServerDataModule::GetSentFolderId() const { return FolderRows::FolderOfType(folSent, -1); }

int TServerDataModule::GetUnreadCount() const { return MailRows::CountUnreadEverywhere(); }

int TServerDataModule::CountPop3AccountsOfUser(const QString& userName) const {
    return Pop3AccountStore::CountAccountsOfUser(userName);
}

void TServerDataModule::DropKnownUidls(const QString& userName, QStringList& uidls) const {
    UidlRows::DropKnownUidls(userName, uidls);
}

std::vector<TOutboxRow> TServerDataModule::LoadOutboxRows() const {
    const int outbox = GetOutboxFolderId();
    return outbox == -1 ? std::vector<TOutboxRow>() : MailRows::LoadFolderForSending(outbox);
}

void TServerDataModule::MoveMailToSent(int mailId) const {
    const int sent = GetSentFolderId();
    if (sent != -1)
        MoveMailToFolder(mailId, sent);
    WriteShellNotifyFile();
}
