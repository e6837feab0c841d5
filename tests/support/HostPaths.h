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

// A path the build gives (the data folder, a helper program), made whole. Call
// it before any test moves the current folder (the browser does), as a
// constant's value: on Windows the build's path names no drive.
inline QString wholeBuildPath(const char* path)
{
    return QFileInfo(QString::fromUtf8(path)).absoluteFilePath();
}

#ifdef JOV_DATA
inline const QString kDataFolder = wholeBuildPath(JOV_DATA);
#endif
