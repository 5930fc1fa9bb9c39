#pragma once
// TRollout: a panel that folds to its caption bar. Clicking the bar expands or collapses it; the
// content widget is shown only while it is expanded.
#include <QIcon>
#include <QWidget>

class QToolButton;
class QVBoxLayout;

class TRollout : public QWidget {
    Q_OBJECT
public:
    explicit TRollout(QWidget* parent = nullptr);

    void SetContent(QWidget* content);
    QWidget* Content() const { return m_content; }
    void SetCaption(const QString& caption);
    QString Caption() const;
    bool Collapsed() const { return m_collapsed; }
    void SetCollapsed(bool collapsed);
    // The height the panel takes while collapsed (its caption bar).
    int CaptionHeight() const;
    QToolButton* CaptionButton() const { return m_button; }

signals:
    void OnExpand();
    void OnCollapse();

private:
    QToolButton* m_button;
    QVBoxLayout* m_layout;
    QWidget* m_content = nullptr;
    bool m_collapsed = true;
};
