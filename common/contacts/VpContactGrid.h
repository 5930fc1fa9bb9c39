#pragma once
// TVpContactGrid: the address book as cards in columns, read top to bottom and then left to
// right, with thin bars between the columns. A double click on a field edits it in place; a
// double click on a card's name (or Return) opens the contact edit dialog; Insert adds a contact
// and Delete removes the current one after asking.
#include "VpContactStore.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QRect>
#include <functional>

class QLineEdit;

class TVpContactGrid : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TVpContactGrid(QWidget* parent = nullptr);

    void SetDataStore(TVpContactStore* store);
    TVpContactStore* DataStore() const { return m_store; }

    int ColumnWidth = 145;
    int BarWidth = 2;
    QColor BarColor = QColor(192, 192, 192);
    bool AllowInPlaceEditing = true;
    // How the edit dialog runs; tests answer it.
    std::function<int(QDialog&)> ExecDialog;

    qint64 CurrentRecordId() const { return m_current; }
    void SetCurrentRecordId(qint64 recordId);
    // Makes the first contact whose name starts with the letter (or comes after it) current.
    void ScrollToLetter(QChar letter);

    // Where a card, and one field line of it, are drawn (viewport coordinates); empty when not shown.
    QRect CardRect(qint64 recordId) const;
    QRect FieldRect(qint64 recordId, const QString& column) const;
    // The in-place editor of a field; nullptr when the field cannot be edited there.
    QLineEdit* StartInPlaceEdit(qint64 recordId, const QString& column);
    QLineEdit* InPlaceEditor() const { return m_editor; }
    void EditContact(qint64 recordId);
    void NewContact();
    void DeleteCurrent();

signals:
    void CurrentChanged(qint64 recordId);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Line {
        QString column;  // empty for the name line
        QString text;
        QRect rect;      // in content coordinates
    };
    struct Card {
        qint64 recordId;
        QRect rect;
        QList<Line> lines;
    };
    void Relayout();
    QList<Line> CardLines(const TVpContact& contact) const;
    const Card* CardAt(const QPoint& viewportPos, const Line** line = nullptr) const;
    const Card* CardOf(qint64 recordId) const;
    QRect ToViewport(const QRect& content) const;
    void EnsureVisible(qint64 recordId);
    void FinishInPlaceEdit(bool store);

    TVpContactStore* m_store = nullptr;
    QList<Card> m_cards;
    int m_contentWidth = 0;
    qint64 m_current = 0;
    QLineEdit* m_editor = nullptr;
    qint64 m_editRecord = 0;
    QString m_editColumn;
};
