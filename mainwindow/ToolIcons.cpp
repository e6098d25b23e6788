/*
 * Draws the tool-bar pictures as vector shapes in a 16 by 16 unit box, so each one stays sharp at
 * any size. PaintToolIcon centres the largest square that fits the target rectangle and scales the
 * painter so that 16 units span it. It lowers the opacity for a dimmed picture and then calls
 * PaintIn16, which switches on the picture kind and reads detail where a picture shows a state.
 * TToolIconEngine keeps the kind and detail and routes both its paint and pixmap requests through
 * PaintToolIcon, dimming in Disabled mode. ToolIcon wraps one such engine in a QIcon.
 */
#include "mainwindow/ToolIcons.h"

#include "common/Color.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

// Palette shared by the pictures below: Ink draws outlines and text, while Accent, Warm and Green
// mark the parts a picture highlights.
const QColor Ink(40, 40, 40);
const QColor Accent(30, 110, 220);
const QColor Warm(220, 70, 40);
const QColor Green(40, 160, 60);

// A letter F as a polygon in a 16 x 16 box, for the turn and mirror pictures.
QPolygonF LetterF()
{
    return QPolygonF({{5, 2}, {12, 2}, {12, 4}, {7, 4}, {7, 7}, {11, 7}, {11, 9}, {7, 9}, {7, 14}, {5, 14}});
}

// Draws a magnifying glass: a white lens centred at (6.5, 6.5), a thick round-capped handle to the
// lower right and a horizontal bar across the lens. With plus, a vertical bar crosses the lens,
// which turns the zoom-out picture into the zoom-in one.
void Magnifier(QPainter& p, bool plus)
{
    p.setPen(QPen(Ink, 1.5));
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(6.5, 6.5), 4.5, 4.5);
    p.setPen(QPen(Ink, 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(10, 10), QPointF(14.5, 14.5));
    p.setPen(QPen(Accent, 1.5));
    p.drawLine(QPointF(4, 6.5), QPointF(9, 6.5));
    if (plus)
        p.drawLine(QPointF(6.5, 4), QPointF(6.5, 9));
}

// Draws a screen frame and fills the given part of it in Accent. The window-placement pictures
// differ only in that rectangle; for example, the top-left one fills (2, 3, 6, 5), the upper-left
// quarter of the 13 by 11 frame.
void Screen(QPainter& p, const QRectF& filled)
{
    p.setPen(QPen(Ink, 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(1.5, 2.5, 13, 11));
    p.fillRect(filled, Accent);
}

// Draws a yellow ruler bar with six ticks at x = 3.5, 5.5 … 13.5. Ticks where x % 4 == 1 (x = 5,
// 9, 13) reach down to 8.5 and the others stop at 7.5, so every second tick is long. The half-unit
// offsets put 1-unit lines on pixel centres when the box is drawn at 16 pixels.
void Ruler(QPainter& p)
{
    p.setPen(QPen(Ink, 1));
    p.setBrush(QColor(250, 220, 120));
    p.drawRect(QRectF(1.5, 5.5, 13, 5));
    for (int x = 3; x <= 13; x += 2)
        p.drawLine(QPointF(x + 0.5, 5.5), QPointF(x + 0.5, x % 4 == 1 ? 8.5 : 7.5));
}

// Draws bold text centred in box. The size is in the painter's 16-unit coordinates, so it scales
// with the picture. It is truncated to an integer and kept at least 1, because QFont does not
// accept a pixel size below 1. The font stays set on the painter until the restore in
// PaintToolIcon.
void Text(QPainter& p, const QRectF& box, const QString& text, const QColor& colour, double pixelSize)
{
    QFont font = p.font();
    font.setPixelSize(std::max(1, static_cast<int>(pixelSize)));  // in the painter's 16-unit box
    font.setBold(true);
    p.setFont(font);
    p.setPen(colour);
    p.drawText(box, Qt::AlignCenter, text);
}

// Draws one picture in the 16 by 16 unit box, with the origin at its top-left corner;
// PaintToolIcon has already set up the scaling. Only Rotate, XMirror, YMirror, SrefInside and
// WireColor read detail; the other cases ignore it.
void PaintIn16(QPainter& p, TToolIcon icon, int detail)
{
    switch (icon) {
    case TToolIcon::FileOpen:
        p.setPen(QPen(Ink, 1));
        p.setBrush(QColor(240, 200, 90));
        p.drawPolygon(QPolygonF({{1.5, 4.5}, {6, 4.5}, {7.5, 6}, {14.5, 6}, {14.5, 13.5}, {1.5, 13.5}}));
        break;
    case TToolIcon::SnapShot:
        p.setPen(QPen(Ink, 1));
        p.setBrush(QColor(120, 120, 130));
        p.drawRoundedRect(QRectF(1.5, 4.5, 13, 9), 1.5, 1.5);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(8, 9), 3, 3);
        p.fillRect(QRectF(4, 3, 3, 1.5), Ink);
        break;
    case TToolIcon::CompareWindow:
        p.setPen(QPen(Accent, 1.2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(1.5, 2.5, 8, 8));
        p.setPen(QPen(Warm, 1.2));
        p.drawRect(QRectF(6.5, 5.5, 8, 8));
        break;
    case TToolIcon::SimpleCompare:
        p.setPen(QPen(Ink, 1.8));
        p.drawLine(QPointF(3, 6), QPointF(13, 6));
        p.drawLine(QPointF(3, 10), QPointF(13, 10));
        break;
    case TToolIcon::BooleanCompare:
        p.setPen(Qt::NoPen);
        p.setBrush(Accent);
        p.drawRect(QRectF(2, 2, 8, 8));
        p.setBrush(Warm);
        p.drawRect(QRectF(6, 6, 8, 8));
        p.setBrush(QColor(120, 40, 140));
        p.drawRect(QRectF(6, 6, 4, 4));
        break;
    case TToolIcon::Ruler: Ruler(p); break;
    case TToolIcon::ClearRuler:
        Ruler(p);
        p.setPen(QPen(Warm, 2));
        p.drawLine(QPointF(3, 3), QPointF(13, 13));
        p.drawLine(QPointF(13, 3), QPointF(3, 13));
        break;
    case TToolIcon::AutoRuler:
        Ruler(p);
        Text(p, QRectF(8, 0, 8, 7), QStringLiteral("A"), Accent, 7);
        break;
    case TToolIcon::WireTrace:
        p.setPen(QPen(Warm, 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF({{2, 13}, {2, 8}, {8, 8}, {8, 3}, {14, 3}}));
        p.fillRect(QRectF(6.5, 6.5, 3, 3), Ink);
        break;
    case TToolIcon::PolygonData: {
        const QPolygonF shape({{2, 13}, {2, 4}, {9, 4}, {9, 8}, {14, 8}, {14, 13}});
        p.setPen(QPen(Ink, 1));
        p.setBrush(QColor(150, 200, 250));
        p.drawPolygon(shape);
        p.setBrush(Warm);
        p.setPen(Qt::NoPen);
        // A Warm dot is drawn on each of the shape's six corners.
        for (const QPointF& v : shape)
            p.drawEllipse(v, 1.4, 1.4);
        break;
    }
    case TToolIcon::Memo:
        p.setPen(QPen(Ink, 1));
        p.setBrush(QColor(255, 250, 170));
        p.drawRect(QRectF(2.5, 1.5, 11, 13));
        // Draws four lines, at y = 4.5, 7, 9.5 and 12. The next step, 14.5, fails the test, so no
        // line lies on the note's bottom edge at 14.5.
        for (double y = 4.5; y < 13; y += 2.5)
            p.drawLine(QPointF(4.5, y), QPointF(11.5, y));
        break;
    case TToolIcon::CrossSection:
        p.setPen(Qt::NoPen);
        p.fillRect(QRectF(1, 11, 14, 3), QColor(150, 150, 150));
        p.fillRect(QRectF(3, 8, 4, 3), Accent);
        p.fillRect(QRectF(9, 8, 4, 3), Accent);
        p.fillRect(QRectF(2, 4, 12, 2), Warm);
        p.fillRect(QRectF(5, 6, 2, 2), Green);
        break;
    case TToolIcon::LayerSetting:
        p.fillRect(QRectF(2, 2, 12, 3), Accent);
        p.fillRect(QRectF(2, 6.5, 12, 3), Warm);
        p.fillRect(QRectF(2, 11, 12, 3), Green);
        break;
    case TToolIcon::MoveTo:
        p.setPen(QPen(Ink, 1.2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(8, 8), 4.5, 4.5);
        p.drawLine(QPointF(8, 1), QPointF(8, 15));
        p.drawLine(QPointF(1, 8), QPointF(15, 8));
        p.setBrush(Warm);
        p.drawEllipse(QPointF(8, 8), 1.5, 1.5);
        break;
    case TToolIcon::BirdseyeView:
        p.setPen(QPen(Ink, 1.2));
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(1, 4, 14, 8));
        p.setBrush(Accent);
        p.drawEllipse(QPointF(8, 8), 2.8, 2.8);
        break;
    case TToolIcon::Rotate: {
        // The letter turns about the box centre (8, 8): translate there, rotate, then translate
        // back. The save/restore keeps the rotation off the arc drawn afterwards.
        p.save();
        p.translate(8, 8);
        p.rotate(-detail);  // counter-clockwise, as the view turns
        p.translate(-8, -8);
        p.setPen(Qt::NoPen);
        p.setBrush(Ink);
        p.drawPolygon(LetterF());
        p.restore();
        p.setPen(QPen(Accent, 1.2));
        p.setBrush(Qt::NoBrush);
        // Qt arc angles are in sixteenths of a degree, so this is a 100° arc starting at 30°,
        // measured counter-clockwise from three o'clock.
        p.drawArc(QRectF(1, 1, 14, 14), 30 * 16, 100 * 16);
        break;
    }
    case TToolIcon::XMirror:
    case TToolIcon::YMirror: {
        const bool aboutY = icon == TToolIcon::XMirror;
        const bool on = detail != 0;
        if (on)
            p.fillRect(QRectF(0, 0, 16, 16), QColor(200, 225, 255));
        p.save();
        // Squeezes the original F into one half of the box. For XMirror, x' = -2.5 + 0.5 x maps
        // the letter's x range 5..12 to 0..3.5. For YMirror, y' = -1 + 0.45 y maps 2..14 to
        // -0.1..5.3.
        p.translate(aboutY ? -2.5 : 0, aboutY ? 0 : -1);
        p.scale(aboutY ? 0.5 : 1, aboutY ? 1 : 0.45);
        p.setPen(Qt::NoPen);
        p.setBrush(Ink);
        p.drawPolygon(LetterF());
        p.restore();
        p.save();
        // Negates the scale so the copy is the reflection about the centre line. x' = 18.5 - 0.5 x
        // gives 12.5..16, which mirrors 0..3.5 about x = 8. y' = 17 - 0.45 y gives 10.7..16.1,
        // which mirrors -0.1..5.3 about y = 8.
        if (aboutY) {
            p.translate(18.5, 0);
            p.scale(-0.5, 1);
        } else {
            p.translate(0, 17);
            p.scale(1, -0.45);
        }
        // When on, the copy is filled in Accent over the light-blue background; when off, only its
        // thin outline is drawn.
        p.setPen(on ? Qt::NoPen : QPen(Ink, 0.8));
        p.setBrush(on ? QBrush(Accent) : Qt::NoBrush);
        p.drawPolygon(LetterF());
        p.restore();
        // The dashed line at 8 is the axis both letters are symmetric about.
        p.setPen(QPen(Warm, 1, Qt::DashLine));
        if (aboutY)
            p.drawLine(QPointF(8, 0.5), QPointF(8, 15.5));
        else
            p.drawLine(QPointF(0.5, 8), QPointF(15.5, 8));
        break;
    }
    case TToolIcon::Information:
        p.setPen(QPen(Accent, 1.4));
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
        Text(p, QRectF(0, 0, 16, 16), QStringLiteral("i"), Accent, 10);
        break;
    case TToolIcon::SrefInside: {
        p.setPen(QPen(Ink, 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(1.5, 1.5, 13, 13));
        // A detail of 1023 or more draws nested filled squares. A detail from 1 to 1022 draws a
        // dashed inner square with the number over it, so 3 shows "3". Zero or below leaves only
        // the empty frame.
        if (detail >= 1023) {
            p.setBrush(QColor(150, 200, 250));
            p.drawRect(QRectF(4.5, 4.5, 7, 7));
            p.setBrush(Accent);
            p.drawRect(QRectF(6.5, 6.5, 3, 3));
        } else if (detail > 0) {
            p.setPen(QPen(Ink, 0.8, Qt::DashLine));
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRectF(3.5, 3.5, 9, 9));
            Text(p, QRectF(0, 0, 16, 16), QString::number(detail), Warm, 9);
        }
        break;
    }
    case TToolIcon::ShowText: Text(p, QRectF(0, 0, 16, 16), QStringLiteral("T"), Ink, 13); break;
    case TToolIcon::DrawGrid:
        p.setPen(QPen(Ink, 0.8));
        for (double v = 2.5; v < 15; v += 3.5) {
            p.drawLine(QPointF(v, 1.5), QPointF(v, 14.5));
            p.drawLine(QPointF(1.5, v), QPointF(14.5, v));
        }
        break;
    case TToolIcon::Hatch:
        p.setPen(QPen(Ink, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(1.5, 1.5, 13, 13));
        // Each diagonal runs along x + y = d + 16. Stepping d from -14 to 14 by 3.5 spans the
        // frame's corners, from x + y = 3 to 29, and the clip trims the line ends to the frame.
        p.setClipRect(QRectF(1.5, 1.5, 13, 13));
        p.setPen(QPen(Accent, 1));
        for (double d = -14; d < 16; d += 3.5)
            p.drawLine(QPointF(d, 16), QPointF(d + 16, 0));
        p.setClipping(false);
        break;
    case TToolIcon::SnapCursor:
        p.setPen(QPen(Ink, 1));
        p.drawLine(QPointF(8, 1), QPointF(8, 15));
        p.drawLine(QPointF(1, 8), QPointF(15, 8));
        p.setPen(QPen(Warm, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(5, 5, 6, 6));
        break;
    case TToolIcon::WindowTopLeft: Screen(p, QRectF(2, 3, 6, 5)); break;
    case TToolIcon::WindowTopRight: Screen(p, QRectF(8, 3, 6, 5)); break;
    case TToolIcon::WindowBottomLeft: Screen(p, QRectF(2, 8, 6, 5)); break;
    case TToolIcon::WindowBottomRight: Screen(p, QRectF(8, 8, 6, 5)); break;
    case TToolIcon::WindowLeftHalf: Screen(p, QRectF(2, 3, 6, 10)); break;
    case TToolIcon::WindowRightHalf: Screen(p, QRectF(8, 3, 6, 10)); break;
    case TToolIcon::WindowTopHalf: Screen(p, QRectF(2, 3, 12, 5)); break;
    case TToolIcon::WindowBottomHalf: Screen(p, QRectF(2, 8, 12, 5)); break;
    case TToolIcon::FitToScreen:
        p.setPen(QPen(Ink, 1.4));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(4.5, 4.5, 7, 7));
        for (const QPointF& c : {QPointF(1.5, 1.5), QPointF(14.5, 1.5), QPointF(1.5, 14.5), QPointF(14.5, 14.5)}) {
            // Each corner bracket has two 3-unit arms pointing toward the box centre; dx and dy
            // take the sign that leads away from the nearer edge.
            const double dx = c.x() < 8 ? 3 : -3;
            const double dy = c.y() < 8 ? 3 : -3;
            p.drawLine(c, c + QPointF(dx, 0));
            p.drawLine(c, c + QPointF(0, dy));
        }
        break;
    case TToolIcon::ZoomIn: Magnifier(p, true); break;
    case TToolIcon::ZoomOut: Magnifier(p, false); break;
    case TToolIcon::WireColor:
        // A grey frame keeps black and white swatches visible on any button face.
        p.setPen(QPen(QColor(128, 128, 128), 1));
        // The swatch is filled with detail converted by TColorToQColor.
        p.setBrush(TColorToQColor(static_cast<TColor>(detail)));
        p.drawRect(QRectF(2.5, 2.5, 11, 11));
        break;
    case TToolIcon::WireErase:
        // The eraser is drawn around the origin and then turned 35° counter-clockwise about the
        // box centre. The save/restore keeps the turn off the base line drawn afterwards.
        p.save();
        p.translate(8, 8);
        p.rotate(-35);
        p.setPen(QPen(Ink, 1));
        p.setBrush(QColor(240, 150, 160));
        p.drawRect(QRectF(-6, -3, 7, 6));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(1, -3, 5, 6));
        p.restore();
        p.setPen(QPen(Ink, 1));
        p.drawLine(QPointF(3, 14.5), QPointF(14, 14.5));
        break;
    }
}

// An icon engine that stores the picture kind and detail and redraws on every request, so each
// requested size is painted fresh rather than scaled from one bitmap.
class TToolIconEngine : public QIconEngine {
public:
    TToolIconEngine(TToolIcon icon, int detail) : Icon_(icon), Detail_(detail) {}
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        // Only Disabled mode changes the drawing; every other mode and state paint the same
        // picture.
        PaintToolIcon(*painter, rect, Icon_, Detail_, mode == QIcon::Disabled);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        // The pixmap starts fully transparent, so any area no shape covers shows whatever lies
        // behind the icon.
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }
    // Called when a QIcon detaches its engine; the copy carries the same kind and detail.
    QIconEngine* clone() const override { return new TToolIconEngine(Icon_, Detail_); }

private:
    TToolIcon Icon_;
    int Detail_;
};

}  // namespace

// Centres the largest square that fits in rect and scales so that 16 units span it. For a 24 by 20
// rect at (0, 0), side is 20, the offset is (2, 0) and the scale is 1.25, so the unit box covers x
// 2..22. The save/restore returns the caller's painter with its pen, brush, font, clip, opacity
// and transform unchanged.
void PaintToolIcon(QPainter& painter, const QRect& rect, TToolIcon icon, int detail, bool dimmed)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // A dimmed picture is the same drawing at 35% opacity.
    if (dimmed)
        painter.setOpacity(0.35);
    const double side = std::min(rect.width(), rect.height());
    painter.translate(rect.x() + (rect.width() - side) / 2.0, rect.y() + (rect.height() - side) / 2.0);
    painter.scale(side / 16.0, side / 16.0);
    PaintIn16(painter, icon, detail);
    painter.restore();
}

// QIcon takes ownership of the engine and deletes it.
QIcon ToolIcon(TToolIcon icon, int detail) { return QIcon(new TToolIconEngine(icon, detail)); }
