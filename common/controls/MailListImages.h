#pragma once
// The mail list's cell and header images, indexed by TMailListImage (HTML, attachment, priority
// marks and the sort arrows).
#include <QIcon>
#include <QList>

QList<QIcon> MailListImages();
