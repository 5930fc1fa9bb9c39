#pragma once
// The folder pictures, one per folder type (the index is Folder.FOLDER_TYPE).
#include <QIcon>
#include <QList>

QList<QIcon> FolderTypeImages();
