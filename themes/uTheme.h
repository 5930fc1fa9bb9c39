#pragma once
// TTheme: one stationery theme while the theme editor runs. Its background picture is written into
// a work directory of its own, which lives exactly as long as the theme.
#include <QString>

// What the theme dialog edits; the dialog works on a copy, so Cancel leaves the theme as it was.
struct TThemeData {
    qint32 ID = 0;
    QString Name;
    QString Mood;
    QString Info;       // the Info text as stored
    QString CSS;        // the body rule
    QString ImageFile;  // full path of the background picture; empty: none
    QString Version;
    QString Author;
};

class TTheme : public TThemeData {
public:
    TTheme();   // makes the work directory
    ~TTheme();  // deletes it with its content
    TTheme(const TTheme&) = delete;
    TTheme& operator=(const TTheme&) = delete;

    const QString& WorkDir() const { return m_workDir; }
    void Assign(const TThemeData& data) { static_cast<TThemeData&>(*this) = data; }

private:
    QString m_workDir;
};
