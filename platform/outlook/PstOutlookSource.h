#pragma once
// Outlook's data read from an Outlook data file (.pst) through libpst. The file is opened on
// first use and kept open while the source lives; Available() opens it once and closes it.
#include "OutlookSource.h"

class PstFile;

class PstOutlookSource : public IOutlookSource {
public:
    explicit PstOutlookSource(QString path);
    ~PstOutlookSource() override;

    bool Available() override;
    int ItemCount(int defaultFolder) override;
    OutlookMailItem MailItem(int defaultFolder, int index) override;
    std::vector<OutlookContact> Contacts() override;

private:
    PstFile& file();
    QString m_path;
    std::unique_ptr<PstFile> m_file;
};

// The source for the data file named in the settings (GetOutlookDataFile).
std::shared_ptr<IOutlookSource> NewConfiguredOutlookSource();
