#pragma once
// Drags a splitter's handle with the mouse, as a person moves the border between two panes.
#include <QSplitter>
#include <QSplitterHandle>
#include <QTest>

// Moves handle `index` of the splitter by `delta` pixels along its orientation.
inline void DragSplitter(QSplitter* splitter, int index, int delta) {
    QSplitterHandle* handle = splitter->handle(index);
    const QPoint from = handle->rect().center();
    const QPoint to = from + (splitter->orientation() == Qt::Vertical ? QPoint(0, delta) : QPoint(delta, 0));
    QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(handle, to);
    QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, to);
}
