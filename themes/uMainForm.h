#pragma once
// TThemesForm: the theme editor's window. The themes of the store, grouped by mood, with a
// preview of the one selected; Add, Edit and Delete go through the theme dialog and the store.
#include <QWidget>
#include <memory>

class QListWidgetItem;
class TTheme;
struct TThemeData;

namespace Ui {
class ThemesForm;
}

class TThemesForm : public QWidget {
    Q_OBJECT
public:
    explicit TThemesForm(QWidget* parent = nullptr);
    ~TThemesForm() override;

    Ui::ThemesForm* Form() const { return ui.get(); }
    TTheme* ThemeAt(int row) const;
    void LoadThemes();
    void ShowThemePreview(const TTheme& theme);

public slots:
    void ListBox1Click();
    void ButtonAddClick();
    void ButtonEditClick();
    void ButtonDeleteClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QListWidgetItem* AddThemeItem(std::unique_ptr<TTheme> theme);
    // Writes the theme's row: a new row for ID 0 (or when its row has gone), else an update.
    void StoreTheme(TTheme& theme);

    std::unique_ptr<Ui::ThemesForm> ui;
    bool m_sampleInserted = false;
};
