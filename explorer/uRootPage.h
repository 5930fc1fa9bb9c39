#pragma once
// TRootPage: what the folder view needs of the root folder's pages (the settings of the mail
// folders). Whoever builds them registers a maker with TMailListSxShellViewForm::SetRootPageFactory;
// the view then makes one page for its root panel.
#include <QWidget>

class TIniFile;

class TRootPage : public QWidget {
public:
    using QWidget::QWidget;
    // The root is shown: fill what the pages show from the store and the settings.
    virtual void ShowRoot() = 0;
    // The store changed: refresh the folder status.
    virtual void LoadFolderStatus() = 0;
    // The language file's captions of the pages.
    virtual void TranslateCaptions(const TIniFile& ini) = 0;
};
