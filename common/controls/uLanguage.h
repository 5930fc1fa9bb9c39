#pragma once
// Captions from a language file: the file named by the Lang settings, and one loader per kind of
// control that sets its caption from the file (keyed by the control's objectName within a section),
// with the form's built-in caption as the default. A missing file or control changes nothing.
#include "IniFile.h"

#include <QString>
#include <functional>

class QAbstractButton;
class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QToolButton;
class QWidget;
class TMailListView;

// The language file's path: empty when `path` names no existing directory or `langcode` is empty.
QString GetLanguageFilePath();

// When the language file exists, opens it and runs `loadCaptions` with it; otherwise does nothing.
// Returns whether a file was used.
bool ApplyLanguageFile(const std::function<void(const TIniFile&)>& loadCaptions);

void LoadSpeedButtonCaption(const QString& section, const TIniFile* ini, QToolButton* button, const QString& defaultText);
void LoadButtonCaption(const QString& section, const TIniFile* ini, QAbstractButton* button, const QString& defaultText);
void LoadCheckBoxCaption(const QString& section, const TIniFile* ini, QCheckBox* box, const QString& defaultText);
void LoadRadioButtonCaption(const QString& section, const TIniFile* ini, QRadioButton* button, const QString& defaultText);
void LoadLabelCaption(const QString& section, const TIniFile* ini, QLabel* label, const QString& defaultText);
// The edit's attached label is the QLabel whose buddy is the edit; the key is the edit's name.
void LoadLabeledEditCaption(const QString& section, const TIniFile* ini, QLineEdit* edit, const QString& defaultText);
// A tab sheet is a page of a QTabWidget; its tab text receives the caption.
void LoadTabSheetCaption(const QString& section, const TIniFile* ini, QWidget* page, const QString& defaultText);
void LoadGroupBoxCaption(const QString& section, const TIniFile* ini, QGroupBox* box, const QString& defaultText);
void LoadActionCaption(const QString& section, const TIniFile* ini, QAction* action, const QString& defaultText);
// Key: the list's name followed by the column index; the text goes to the list's SetColumnCaption.
// Nothing happens unless the column exists.
void LoadColumnCaption(const QString& section, const TIniFile* ini, TMailListView* list, const QString& defaultText,
                       int column);
