#pragma once
// TVpContactButtonBar: the A-Z bar beside the contact grid. Pressing a letter (the buttons work
// like radio buttons) makes the first contact from that letter on current in the grid.
#include <QWidget>

class QButtonGroup;
class QToolButton;
class TVpContactGrid;

class TVpContactButtonBar : public QWidget {
    Q_OBJECT
public:
    explicit TVpContactButtonBar(QWidget* parent = nullptr);

    void SetContactGrid(TVpContactGrid* grid) { m_grid = grid; }
    TVpContactGrid* ContactGrid() const { return m_grid; }
    QToolButton* Button(QChar letter) const;

private:
    TVpContactGrid* m_grid = nullptr;
    QButtonGroup* m_group;
};
