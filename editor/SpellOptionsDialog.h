#pragma once
// "Setup" of spelling: checking and correcting as the user types, what the check leaves out and
// whether it reports repeated words. The choices are the user's own and kept in his settings.
#include <QDialog>

struct SpellOptions;
class QCheckBox;

class TSpellOptionsDialog : public QDialog {
    Q_OBJECT
public:
    TSpellOptionsDialog(SpellOptions& options, QWidget* owner);

    // The user's saved choices over the defaults; SaveOptions keeps them.
    static void LoadOptions(SpellOptions& options);
    static void SaveOptions(const SpellOptions& options);

public slots:
    void accept() override;

private:
    SpellOptions& m_options;
    QCheckBox* chkLiveSpelling;
    QCheckBox* chkLiveCorrect;
    QCheckBox* chkInternet;
    QCheckBox* chkNumbers;
    QCheckBox* chkQuoted;
    QCheckBox* chkRepeated;
};
