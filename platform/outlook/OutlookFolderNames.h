#pragma once
// What tells a default mail folder of an Outlook data file that does not record which folder is
// which (files written by converters often record no drafts folder): the names Outlook gives the
// default folders in the common languages, and the container class of a mail folder.
#include <QString>

namespace OutlookFolderNames {

// Whether `name` is one of Outlook's names of the default folder `defaultFolder` (olFolderInbox,
// olFolderDrafts, olFolderOutbox, olFolderSentMail) in a language known here; case and blanks
// around it do not count.
bool IsNameOf(int defaultFolder, const QString& name);

// Whether a folder of this container class holds mail: "IPF.Note" or a class derived from it,
// and no class at all, which mail folders of older files carry.
bool IsMailClass(const QString& containerClass);

}  // namespace OutlookFolderNames
