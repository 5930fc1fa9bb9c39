/*
 * Each theme creates its own work subdirectory and removes it, with its content, on destruction.
 */
#include "uTheme.h"

#include "uWorkDirs.h"

TTheme::TTheme() : m_workDir(uMailUtils::CreateWorkSubdirectory()) {}

TTheme::~TTheme() { DeleteDirectoryTree(m_workDir, true); }
