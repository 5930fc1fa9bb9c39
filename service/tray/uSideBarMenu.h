#pragma once
// The tray menu with a vertical side bar along its left edge ("Nuvix 1.5" over a gradient).
// Desktops whose tray host draws the menu itself show it without the bar.
#include <QMenu>

class TSideBarMenu : public QMenu {
    Q_OBJECT
public:
    explicit TSideBarMenu(const QString& sideBarCaption, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_caption;
};
