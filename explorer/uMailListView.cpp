#include "uMailListView.h"

#include "uMailGrain.h"
#include "uViewModule.h"

#include <QLabel>
#include <QVBoxLayout>

QWidget* CreateMailListView(const Shell::Item& folder, Shell::IShellBrowser* browser, QWidget* parent) {
    auto* view = new QWidget(parent);
    view->setObjectName(QStringLiteral("MailListSxShellViewForm"));
    view->setProperty("FolderId", TMailGrain::CreateFromItem(folder).FolderId);
    auto* layout = new QVBoxLayout(view);
    auto* label = new QLabel(folder.name, view);
    label->setTextFormat(Qt::PlainText);
    layout->addWidget(label);
    layout->addStretch();
    if (browser)
        browser->SetStatusParts(TSxModuleView::StatusBarParts());
    return view;
}
