#pragma once
// One message row of the mail list, read once from the store; the list keeps no query open.
#include "store/DayNumbers.h"

#include <QString>

struct TMailNodeData {
    qint32 ID = 0;
    QString From;
    QString Subject;
    double ReceiveDate = NoDate;
    QString FolderName;
    double CreateDate = NoDate;
    double DeleteDate = NoDate;
    qint32 IdFolder = 0;
    bool HasHtml = false;
    bool HasAttachments = false;
    qint32 Priority = 0;
    bool Read = false;
    quint32 Color = 0;  // a Windows colour value 0x00BBGGRR
    bool ReturnReceipt = false;
};

// What a column shows and how it sorts depends only on its tag.
enum TMailColumnTag : int {
    tagPriority = 0,
    tagAttachment = 1,
    tagHtml = 2,
    tagFrom = 3,
    tagSubject = 4,
    tagDate = 5,
    tagFolder = 6,
    tagColor = 7,
};

// Images of the list's image lists that the columns use.
enum TMailListImage : int {
    imgHtml = 0,
    imgAttachment = 1,
    imgHighPriority = 2,
    imgSortDescending = 3,
    imgSortAscending = 4,
    imgLowPriority = 6,
};

struct TMailColumn {
    int Tag = -1;
    QString Text;
    int ImageIndex = -1;  // header image, -1 for none
};
