/*
 * Builds a fixed-width column of 26 checkable letter buttons in an exclusive group; a click
 * forwards its letter to the grid given by SetContactGrid, and Button finds a button again by its
 * object name.
 */
#include "VpContactButtonBar.h"

#include "VpContactGrid.h"

#include <QButtonGroup>
#include <QToolButton>
#include <QVBoxLayout>

TVpContactButtonBar::TVpContactButtonBar(QWidget* parent) : QWidget(parent), m_group(new QButtonGroup(this)) {
    setObjectName(QStringLiteral("VpContactButtonBar"));
    setFixedWidth(40);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    m_group->setExclusive(true);
    for (char c = 'A'; c <= 'Z'; ++c) {
        auto* button = new QToolButton(this);
        // The name "Button" plus the letter is what Button looks up.
        button->setObjectName(QStringLiteral("Button%1").arg(QLatin1Char(c)));
        button->setText(QString(QLatin1Char(c)));
        button->setCheckable(true);
        button->setAutoRaise(true);  // flat
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        m_group->addButton(button);
        layout->addWidget(button);
        connect(button, &QToolButton::clicked, this, [this, c] {
            // With no grid set a click only checks the button.
            if (m_grid)
                m_grid->ScrollToLetter(QLatin1Char(c));
        });
    }
}

QToolButton* TVpContactButtonBar::Button(QChar letter) const {
    // The letter is upper-cased, so 'a' finds ButtonA; a character outside A-Z gives null.
    return findChild<QToolButton*>(QStringLiteral("Button%1").arg(letter.toUpper()), Qt::FindDirectChildrenOnly);
}
