#pragma once

#include <QIcon>
#include <QString>

// The icon of a standard command: the desktop theme's where it has one by the
// standard name, or our own drawing (data/icons/commands).
QIcon commandIcon(const QString& commandName);
// A template command's pictogram (data/icons/templates, by its caption
// without blanks), or its two letters where there is none.
QIcon templateIcon(const QString& caption, int blockId);
