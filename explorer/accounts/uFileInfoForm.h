#pragma once
// TFileInfoForm: lists the suite's installed programs and libraries and shows the version
// information of the one selected (the names of a Windows version resource, read from the
// file's version section).
#include <QDialog>
#include <memory>

namespace Ui {
class FileInfoForm;
}
class QPainter;

class TFileInfoForm : public QDialog {
    Q_OBJECT
public:
    explicit TFileInfoForm(QWidget* parent = nullptr);
    ~TFileInfoForm() override;

    static constexpr int RowCount = 10;
    static const char* const RowNames[RowCount];
    static const char* const VersionKeys[RowCount];
    static const char* const MissingFileInfo;

    class QListWidget* ListBox1() const;
    class QTableWidget* StringGrid1() const;
    // The whole path behind a line (quotes removed).
    QString FullPath(int line) const;

    // Draws one cell: light yellow, bold names, regular values.
    void StringGrid1DrawCell(QPainter* painter, int column, const QRect& rect, const QString& text) const;

private slots:
    void FormCreate();
    void ListBox1Click();
    void Button1Click();

private:
    void FillFileList();
    void AddFileEntry(const QString& path);
    void ShowFileInfo(const QString& path);
    void SetCell(int row, int column, const QString& text);

    std::unique_ptr<Ui::FileInfoForm> ui;
};
