#pragma once

#include <QIcon>
#include <QString>

// The icon of a standard command: the desktop theme's, or our own glyph.
QIcon commandIcon(const QString& commandName);
// A small glyph of our own for a template command.
QIcon templateIcon(const QString& caption, int blockId);
