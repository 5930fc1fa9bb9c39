#pragma once
// The editor window's formatting commands: the formatting tool bar, the clipboard and undo
// buttons, the Edit, View, Insert and Format menus and the print commands. Every command acts on
// the body's selection; the buttons and menu items follow the state the page reports after every
// change of selection or format (EditorDisplayChanged).
#include <QObject>
#include <memory>

class HtmlEditor;
class QAction;
class QActionGroup;
class QColor;
class QPrinter;
class QToolButton;
class TEditorForm;
class TFormPageProperties;
class TFormSource;
namespace Ui {
class EditorForm;
}

class TEditorFormatting : public QObject {
    Q_OBJECT
public:
    explicit TEditorFormatting(TEditorForm* form);
    ~TEditorFormatting() override;

    // The one printer behind Page Setup, Print and Print Preview (made when first used).
    QPrinter* Printer();
    bool IsPrinting() const { return m_printing; }
    TFormSource* FormSource() const { return m_source; }
    TFormPageProperties* FormPageProperties() const { return m_pageProperties; }

public slots:
    void EditorDisplayChanged();

    void ToolButtonBoldClick();
    void ToolButtonItalicClick();
    void ToolButtonUnderlineClick();
    void ToolButtonNumberingClick();
    void ToolButtonBulletsClick();
    void ToolButtonDecIndClick();  // and Format, Decrease Indent
    void ToolButtonIncIndClick();  // and Format, Increase Indent
    void ToolButtonLeftClick();
    void ToolButtonCenterClick();
    void ToolButtonRightClick();
    void ToolButtonJustifyClick();
    void MenuItemNoneClick();
    void MenuItemLeftClick();
    void MenuItemCenterClick();
    void MenuItemRightClick();
    void MenuItemJustifyClick();
    void MenuItemNumberClick();
    void MenuItemBulletsClick();
    void MenuItemBulletsNoneClick();
    void ToolButtonInsertHorizontalLineClick();  // and the Insert menu's item
    void ToolButtonInsertHyperlinkClick();       // and the Insert menu's item
    void ToolButtonInsertPictureClick();         // and the Insert menu's item
    void ToolButtonBackcolorClick();
    void ToolButtonForecolorClick();
    void ComboBoxFontChange(int index);
    void ComboBoxFontSizeChange(int index);
    void CutJvSpeedButtonClick();    // and Edit, Cut
    void CopyJvSpeedButtonClick();   // and Edit, Copy
    void PasteJvSpeedButtonClick();  // and Edit, Paste
    void UndoJvSpeedButtonClick();   // and Edit, Undo
    void RedoJvSpeedButtonClick();   // and Edit, Redo
    void MenuItemClearClick();
    void MenuItemSelectAllClick();
    void MenuItemFontClick();
    void StyleMenuItemClick(QAction* item);
    void TextSizeClick(QAction* item);  // the five Text Size items
    void MenuItemSourceClick();
    void MenuItemChooseClick();
    void MenuItemFormatPictureClearClick();
    void MenuItemColorClick();
    void MenuItemPagePropertiesClick();
    void MenuItemPageSetupClick();
    void MenuItemPrintPrewievClick();
    void MenuItemPrintClick();  // and both "Print..." buttons

private:
    void Connect();
    void SetAlignment(int alignment);
    void SetList(int command, bool on);
    void ExecIf(int command, bool allowed);
    void PickTextColor(int command);
    void RebuildStyleMenu();
    bool PrintAndWait(QPrinter* printer);
    QString ChoosePicture(const QString& caption, const QString& filter, QString* directory);
    void InsertLink(const QString& url, const QString& text);

    TEditorForm* m_form;
    Ui::EditorForm* ui;
    HtmlEditor* m_editor;
    TFormSource* m_source = nullptr;  // children of the window
    TFormPageProperties* m_pageProperties = nullptr;
    std::unique_ptr<QPrinter> m_printer;
    QActionGroup* m_styleGroup = nullptr;
    QActionGroup* m_textSizeGroup = nullptr;
    QString m_pictureDirectory;
    QString m_backgroundDirectory;
    bool m_printing = false;
};
