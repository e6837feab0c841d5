#pragma once

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <string>

#include "Paths.h"

// Paths as the program hands them back on this system: with the host's
// separator ("\" on Windows).
inline std::string nativePath(const std::string& path)
{
    return QDir::toNativeSeparators(QString::fromStdString(path)).toStdString();
}

// The game folder where the settings name none: the home folder, and "C:" on
// Windows, as the game installs there.
inline std::string defaultGameFolder()
{
#ifdef _WIN32
    return "C:";
#else
    return QDir::toNativeSeparators(QDir::homePath()).toLocal8Bit().toStdString();
#endif
}

#ifdef JOV_DATA
// The source tree's data folder, made whole before any test moves the current
// folder (the browser does): on Windows the build's path names no drive.
inline const QString kDataFolder = QFileInfo(QStringLiteral(JOV_DATA)).absoluteFilePath();
#endif
