#pragma once
// The product picture shown by the settings pages and the installed-files dialog, drawn at run
// time like the other pictures of the suite.
#include <QPixmap>

QPixmap ProductPicture(int size);
