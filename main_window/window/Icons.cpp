#include "Icons.h"

#include <QHash>
#include <QImage>
#include <QPixmap>

#include <algorithm>
#include <array>
#include <string_view>

#include "VectorIcon.h"

namespace {

// The glyphs are pixel art, set pixel by pixel: no font is loaded and no text
// is shaped for them, which made the icons a tenth of the start-up's work, and
// they look the same whatever fonts the machine has.

constexpr int kSide = 20;

// A 5 x 7 pixel font: seven rows per character, bit 4 the leftmost column.
struct PixelChar {
    char c;
    std::array<unsigned char, 7> rows;
};

constexpr PixelChar kFont[] = {
    {'A', {0x0E, 0x11, 0x11, 0x11, 0x1F, 0x11, 0x11}},
    {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}},
    {'D', {0x1C, 0x12, 0x11, 0x11, 0x11, 0x12, 0x1C}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}},
    {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}},
    {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}},
    {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}},
    {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}},
    {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}},
    {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}},
    {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
    {'Y', {0x11, 0x11, 0x11, 0x0A, 0x04, 0x04, 0x04}},
    {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
    {'a', {0x00, 0x00, 0x0E, 0x01, 0x0F, 0x11, 0x0F}},
    {'b', {0x10, 0x10, 0x16, 0x19, 0x11, 0x11, 0x1E}},
    {'c', {0x00, 0x00, 0x0E, 0x10, 0x10, 0x11, 0x0E}},
    {'d', {0x01, 0x01, 0x0D, 0x13, 0x11, 0x11, 0x0F}},
    {'e', {0x00, 0x00, 0x0E, 0x11, 0x1F, 0x10, 0x0E}},
    {'f', {0x06, 0x09, 0x08, 0x1C, 0x08, 0x08, 0x08}},
    {'g', {0x00, 0x0F, 0x11, 0x11, 0x0F, 0x01, 0x0E}},
    {'h', {0x10, 0x10, 0x16, 0x19, 0x11, 0x11, 0x11}},
    {'i', {0x04, 0x00, 0x0C, 0x04, 0x04, 0x04, 0x0E}},
    {'j', {0x02, 0x00, 0x06, 0x02, 0x02, 0x12, 0x0C}},
    {'k', {0x10, 0x10, 0x12, 0x14, 0x18, 0x14, 0x12}},
    {'l', {0x0C, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'m', {0x00, 0x00, 0x1A, 0x15, 0x15, 0x11, 0x11}},
    {'n', {0x00, 0x00, 0x16, 0x19, 0x11, 0x11, 0x11}},
    {'o', {0x00, 0x00, 0x0E, 0x11, 0x11, 0x11, 0x0E}},
    {'p', {0x00, 0x00, 0x1E, 0x11, 0x1E, 0x10, 0x10}},
    {'q', {0x00, 0x00, 0x0D, 0x13, 0x0F, 0x01, 0x01}},
    {'r', {0x00, 0x00, 0x16, 0x19, 0x10, 0x10, 0x10}},
    {'s', {0x00, 0x00, 0x0E, 0x10, 0x0E, 0x01, 0x1E}},
    {'t', {0x08, 0x08, 0x1C, 0x08, 0x08, 0x09, 0x06}},
    {'u', {0x00, 0x00, 0x11, 0x11, 0x11, 0x13, 0x0D}},
    {'v', {0x00, 0x00, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'w', {0x00, 0x00, 0x11, 0x11, 0x15, 0x15, 0x0A}},
    {'x', {0x00, 0x00, 0x11, 0x0A, 0x04, 0x0A, 0x11}},
    {'y', {0x00, 0x00, 0x11, 0x11, 0x0F, 0x01, 0x0E}},
    {'z', {0x00, 0x00, 0x1F, 0x02, 0x04, 0x08, 0x1F}},
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}},
    {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}},
    {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}},
    {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}},
    {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}},
    {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
};

const PixelChar* pixelChar(QChar c)
{
    for (const PixelChar& p : kFont)
        if (QChar(p.c) == c) return &p;
    return nullptr;
}

class Canvas {
public:
    explicit Canvas(const QColor& fill) : image_(kSide, kSide, QImage::Format_ARGB32_Premultiplied)
    {
        image_.fill(Qt::transparent);
        pixels_ = reinterpret_cast<QRgb*>(image_.bits());
        // A square of 18 px with cut corners and a darker rim.
        const QRgb inside = fill.rgba();
        const QRgb rim = fill.darker(150).rgba();
        for (int y = 1; y <= 18; ++y) {
            for (int x = 1; x <= 18; ++x) {
                const int ex = std::min(x - 1, 18 - x);
                const int ey = std::min(y - 1, 18 - y);
                if (ex + ey < 2) continue;
                set(x, y, (ex == 0 || ey == 0 || ex + ey == 2) ? rim : inside);
            }
        }
    }

    void dot(int x, int y, int scale)
    {
        for (int dy = 0; dy < scale; ++dy)
            for (int dx = 0; dx < scale; ++dx)
                if (x + dx >= 0 && x + dx < kSide && y + dy >= 0 && y + dy < kSide)
                    set(x + dx, y + dy, qRgb(255, 255, 255));
    }

    // One or two characters: one at twice the size, two side by side.
    void letters(const QString& text)
    {
        if (text.size() == 1) {
            if (const PixelChar* p = pixelChar(text[0])) drawChar(*p, 5, 3, 2);
            return;
        }
        int x = 4;
        for (const QChar c : text.left(2)) {
            if (const PixelChar* p = pixelChar(c)) drawChar(*p, x, 6, 1);
            x += 6;
        }
    }

    QIcon icon() const
    {
        QIcon icon(QPixmap::fromImage(image_));
        // Doubled pixel for pixel, so that a high-density screen shows it sharp.
        icon.addPixmap(QPixmap::fromImage(image_.scaled(2 * kSide, 2 * kSide)));
        return icon;
    }

private:
    void set(int x, int y, QRgb colour) { pixels_[y * kSide + x] = colour; }

    void drawChar(const PixelChar& p, int left, int top, int scale)
    {
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 5; ++col)
                if (p.rows[row] & (0x10 >> col)) dot(left + col * scale, top + row * scale, scale);
    }

    QImage image_;
    QRgb* pixels_;
};

QIcon letterGlyph(const QString& letters, const QColor& fill)
{
    Canvas canvas(fill);
    canvas.letters(letters);
    return canvas.icon();
}

// The desktop's own icon for `name`, where the desktop chose an icon theme.
// Without a desktop the toolkit names "hicolor", the fallback theme that holds
// programs' own icons and none of the standard ones: asking it walks every one
// of its hundreds of folders for every name and finds nothing, which was most
// of the start-up on a machine whose icon folders had no cache.
QIcon desktopIcon(const char* name)
{
    static const bool desktopTheme = [] {
        const QString theme = QIcon::themeName();
        return !theme.isEmpty() && theme.compare("hicolor", Qt::CaseInsensitive) != 0;
    }();
    if (!desktopTheme || !QIcon::hasThemeIcon(name)) return {};
    return QIcon::fromTheme(name);
}

}  // namespace

QIcon commandIcon(const QString& commandName)
{
    struct Look {
        const char* theme;
        const char* letters;  // where no picture can be drawn
        QColor colour;
    };
    static const QHash<QString, Look> looks = {
        {"FileNew1", {"document-new", "N", QColor(70, 130, 180)}},
        {"FileSave1", {"document-save", "S", QColor(70, 130, 180)}},
        {"FileSaveAS", {"document-save-as", "SA", QColor(70, 130, 180)}},
        {"FileExit1", {"application-exit", "X", QColor(160, 60, 60)}},
        {"EditUndo1", {"edit-undo", "U", QColor(90, 90, 90)}},
        {"Redo1", {"edit-redo", "R", QColor(90, 90, 90)}},
        {"EditCut1", {"edit-cut", "X", QColor(120, 80, 40)}},
        {"EditCopy1", {"edit-copy", "C", QColor(120, 80, 40)}},
        {"EditPaste1", {"edit-paste", "P", QColor(120, 80, 40)}},
        {"Action33", {"edit-find", "F", QColor(40, 120, 80)}},
        {"Action34", {"edit-find-replace", "R", QColor(40, 120, 80)}},
    };
    const auto it = looks.find(commandName);
    if (it == looks.end()) return {};
    if (const QIcon desktop = desktopIcon(it->theme); !desktop.isNull()) return desktop;
    const QIcon drawn = vectorIcon(":/icons/commands/" + commandName + ".svg");
    return drawn.isNull() ? letterGlyph(QString::fromLatin1(it->letters), it->colour) : drawn;
}

QIcon templateIcon(const QString& caption, int blockId)
{
    QString file = caption;
    file.remove(' ');
    const QIcon drawn = vectorIcon(":/icons/templates/" + file + ".svg");
    if (!drawn.isNull()) return drawn;
    QString letters;
    for (const QChar c : caption)
        if (c.isUpper() && letters.size() < 2) letters += c;
    if (letters.size() < 2 && caption.size() > 1) letters = caption.left(2);
    const QColor colour = QColor::fromHsv((blockId * 37) % 360, 140, 170);
    return letterGlyph(letters, colour);
}
