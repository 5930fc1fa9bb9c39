#include "PstOutlookSource.h"

#include "PstFile.h"
#include "core/NuvixError.h"

PstOutlookSource::PstOutlookSource(QString path) : m_path(std::move(path)) {}
PstOutlookSource::~PstOutlookSource() = default;

bool PstOutlookSource::Available() {
    if (m_path.isEmpty())
        return false;
    try {
        PstFile probe(m_path);
        return true;
    } catch (const NuvixError&) {
        return false;
    }
}

PstFile& PstOutlookSource::file() {
    if (!m_file)
        m_file = std::make_unique<PstFile>(m_path);
    return *m_file;
}

int PstOutlookSource::ItemCount(int defaultFolder) { return file().ItemCount(defaultFolder); }
OutlookMailItem PstOutlookSource::MailItem(int defaultFolder, int index) { return file().MailItem(defaultFolder, index); }
std::vector<OutlookContact> PstOutlookSource::Contacts() { return file().Contacts(); }

std::shared_ptr<IOutlookSource> NewConfiguredOutlookSource() {
    return std::make_shared<PstOutlookSource>(GetOutlookDataFile());
}
