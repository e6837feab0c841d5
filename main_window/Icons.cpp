/*
 * Makes the pictures for commands and templates. Both public functions fall back on one small
 * drawn tile with white letters: a command gets it only where the desktop theme has no icon of the
 * given name, a template gets it always.
 */
#include "Icons.h"

#include <QFont>
#include <QHash>
#include <QPainter>
#include <QPixmap>

namespace {

QPixmap glyph(const QString& letters, const QColor& fill)
{
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(fill.darker(150));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(1.5, 1.5, 17, 17), 3, 3);
    QFont font("DejaVu Sans");
    font.setPixelSize(letters.size() > 1 ? 9 : 12);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, 20, 20), Qt::AlignCenter, letters);
    return pixmap;
}

}  // namespace

QIcon commandIcon(const QString& commandName)
{
    struct Look {
        const char* theme;
        const char* letters;
        QColor colour;
    };
    static const QHash<QString, Look> looks = {
        {"FileNew1", {"document-new", "N", QColor(70, 130, 180)}},
        {"FileSave1", {"document-save", "S", QColor(70, 130, 180)}},
        {"FileSaveAS", {"document-save-as", "SA", QColor(70, 130, 180)}},
        {"FileExit1", {"application-exit", "X", QColor(160, 60, 60)}},
        {"EditUndo1", {"edit-undo", "\u21B6", QColor(90, 90, 90)}},
        {"Redo1", {"edit-redo", "\u21B7", QColor(90, 90, 90)}},
        {"EditCut1", {"edit-cut", "\u2702", QColor(120, 80, 40)}},
        {"EditCopy1", {"edit-copy", "C", QColor(120, 80, 40)}},
        {"EditPaste1", {"edit-paste", "P", QColor(120, 80, 40)}},
        {"Action33", {"edit-find", "F", QColor(40, 120, 80)}},
        {"Action34", {"edit-find-replace", "R", QColor(40, 120, 80)}},
    };
    // An unlisted command gets a null icon, not a lettered tile.
    const auto it = looks.find(commandName);
    if (it == looks.end()) return {};
    return QIcon::fromTheme(it->theme, QIcon(glyph(QString::fromUtf8(it->letters), it->colour)));
}

QIcon templateIcon(const QString& caption, int blockId)
{
    QString letters;
    for (const QChar c : caption)
        if (c.isUpper() && letters.size() < 2) letters += c;
    // Capitals come first: "AddGoal" gives "AG". With fewer than two, the first two characters
    // replace them, so "Unit" gives "Un"; a lone "A" stays "A".
    if (letters.size() < 2 && caption.size() > 1) letters = caption.left(2);
    // 37 shares no factor with 360, so 360 consecutive ids get different hues, and neighbours lie
    // well apart: id 1 gives 37, 2 gives 74, 10 gives 370 - 360 = 10.
    const QColor colour = QColor::fromHsv((blockId * 37) % 360, 140, 170);
    return QIcon(glyph(letters, colour));
}
