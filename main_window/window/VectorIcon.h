#pragma once

#include <QByteArray>
#include <QColor>
#include <QIcon>
#include <QList>
#include <QPainterPath>
#include <QRectF>
#include <QString>

#include <optional>
#include <vector>

class QPainter;

// The program's own icons are small SVG files (in data/icons, built into the
// program as resources), drawn here at whatever size and scale a screen
// asks for, so that they stay sharp at 100, 150 and 200 %. Only what those
// files use is read: the svg element's viewBox; path, rect, circle, ellipse,
// line, polyline, polygon and g; fill, stroke, stroke-width,
// stroke-dasharray, stroke-linecap, stroke-linejoin and opacity (inherited
// from a g); path
// commands M, L, H, V, C, S, Q, T and Z, absolute and relative. Anything
// else is passed over; a file that is not such an SVG gives no picture.
class VectorPicture {
public:
    struct Shape {
        QPainterPath path;
        std::optional<QColor> fill;
        std::optional<QColor> stroke;
        double strokeWidth = 1;
        QList<qreal> dashes;  // stroke-dasharray, in the picture's units
        Qt::PenCapStyle cap = Qt::FlatCap;
        Qt::PenJoinStyle join = Qt::MiterJoin;
    };

    static std::optional<VectorPicture> fromSvg(const QByteArray& svg);

    // The picture scaled into `target`, keeping its proportions, centred.
    void paint(QPainter& painter, const QRectF& target) const;

    // The picture as drawn on `background`: a line drawn straight on the
    // background, not on a surface of the picture's own, is lightened or
    // darkened until it stands out from it by 3 to 1 at least (what a
    // picture's parts need to be seen), so that the grey arrows of Undo and
    // Redo, drawn for a light window, still show on a dark one. Lines that
    // already stand out are left as they are, and so is a tile (a picture
    // whose first shape is a filled square under the rest, as a template's).
    VectorPicture onBackground(const QColor& background) const;

    const QRectF& viewBox() const { return viewBox_; }
    const std::vector<Shape>& shapes() const { return shapes_; }

private:
    QRectF viewBox_;
    std::vector<Shape> shapes_;
};

// The contrast of two colours as the accessibility guidelines reckon it,
// from 1 (the same) to 21 (black on white).
double contrastRatio(const QColor& a, const QColor& b);

// An icon drawn from the SVG resource at `resource` when it is first shown,
// at the size shown, on the window's colour as onBackground() has it; a null
// icon when the resource is missing or unreadable.
QIcon vectorIcon(const QString& resource);
