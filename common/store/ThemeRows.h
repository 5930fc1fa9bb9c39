#pragma once
// The Themes rows: listed, read, stored and deleted by the theme editor, listed by the message
// editor's themes menu. What their Info and CSS texts say is uThemeRecord's.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

struct TThemeRow {
    qint32 ID = 0;
    QString Mood;
    QString Name;
    QString Info;
    QString CSS;
    QByteArray Image;
};
// Every theme, grouped by Mood (no group first) and in ID order within a group; NULL texts read
// as empty. The pictures are read only when asked for.
std::vector<TThemeRow> LoadThemeRows(bool withImages);
std::optional<TThemeRow> LoadThemeRow(int themeId);
// Stores the theme's Mood, Name, Info and CSS in its row (ID), or in a new row when it has none
// (ID 0) or its row went meanwhile (another theme editor deleted it); a picture, when given,
// replaces the stored one, in the same transaction. The row's ID; 0 without a store.
qint32 StoreThemeRow(const TThemeRow& theme, const std::optional<QByteArray>& picture);
void DeleteThemeRow(qint32 themeId);
// The groups in use, in the order of LoadThemeRows.
QStringList LoadThemeMoods();
