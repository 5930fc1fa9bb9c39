#pragma once
// TRuleTemplate: the modal dialog in which one message rule is created or changed and stored as a
// MessageRule row. The rule list owns one and reuses it, so the folder last chosen carries over to
// the next new rule. A stored rule is always active.
#include "store/uFilterUser.h"

#include <QDialog>
#include <memory>

class QColorDialog;
class QLineEdit;
class TPickAdress;
class TSelectFolder;

namespace Ui {
class RuleTemplate;
}

class TRuleTemplate : public QDialog {
    Q_OBJECT
public:
    enum TAction : int { actMove = 0, actCopy = 1, actDelete = 2, actColor = 3 };
    enum class TLoadResult { Loaded, NoStore, NoSuchRule };

    explicit TRuleTemplate(QWidget* parent = nullptr);
    ~TRuleTemplate() override;

    // A new rule: no rule ID, empty fields; the folder choice stays.
    void ResetForNewRule();
    // Shows the stored rule. Without a row (or a store) the fields stay as they were.
    TLoadResult LoadRule(int ruleId);

    // The ExecuteOrder stored on save; the rule list sets it for a new rule.
    int ExecuteOrder() const { return m_executeOrder; }
    void SetExecuteOrder(int order) { m_executeOrder = order; }
    int FolderId() const { return m_folderId; }
    int RuleId() const { return m_ruleId; }
    int GetAction() const;
    // The colour as the store keeps it (0x00BBGGRR).
    qint64 ColorValue() const { return m_color; }

    Ui::RuleTemplate* Form() const { return ui.get(); }
    TSelectFolder* GetFolderPicker();
    TPickAdress* GetAddressPicker();
    QColorDialog* ColorDialog() const { return m_colorDialog; }

public slots:
    void Button1Click();
    void Button2Click();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void SpeedButton4Click();
    void CheckBoxKnownClick();
    void CheckBoxUnKnownClick();
    void PanelColorClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetAction(int action);
    void SetFolder(int folderId);
    void SetFolderPickerVisible(bool visible);
    void SetColorValue(qint64 value);
    void UpdateFromEdit();
    void ClearFields();
    void ShowRule(TMailFilter& rule);
    void PickAddressInto(QLineEdit* edit);
    void SaveRule(const QSqlDatabase& db);

    std::unique_ptr<Ui::RuleTemplate> ui;
    int m_folderId = -1;
    int m_ruleId = -1;
    int m_executeOrder = 0;
    qint64 m_color = 0;
    TSelectFolder* m_folderPicker = nullptr;
    TPickAdress* m_addressPicker = nullptr;
    QColorDialog* m_colorDialog = nullptr;
    std::unique_ptr<TMailFilter> m_loadedRule;
};
