#pragma once
// The view the folder browser shows for a folder item of the mail namespace.
#include "ShellInterfaces.h"

class QWidget;

QWidget* CreateMailListView(const Shell::Item& folder, Shell::IShellBrowser* browser, QWidget* parent);
