#include "RootPanelRegistration.h"

#include "uMailListView.h"
#include "uRootPanel.h"

void RegisterRootPanel() {
    TMailListSxShellViewForm::SetRootPageFactory([](QWidget* parent) -> TRootPage* {
        auto* panel = new TRootPanel(parent);
        // The SMTP dialog's signature passes through a file in the view's work directory.
        for (QWidget* w = parent; w; w = w->parentWidget())
            if (auto* view = qobject_cast<TMailListSxShellViewForm*>(w)) {
                panel->SetMailWorkDir(view->MailWorkDir());
                break;
            }
        return panel;
    });
}
