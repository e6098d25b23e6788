/*
 * Helpers and a dialog for taking a snapshot of the layout picture. PlaceSnapshotDialog decides
 * where the frameless modal settings dialog opens. SnapshotPicture keys out the background colour
 * for a transparent copy, and SnapshotMimeData packages the result for the clipboard. The dialog
 * itself only offers check boxes and OK/Cancel wired to accept and reject; the boxes are not read
 * here.
 */
#include "layoutwindow/SnapshotSetting.h"

#include <QBuffer>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QMimeData>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

QPoint PlaceSnapshotDialog(QPoint cursor, QSize dialogSize, QPoint buttonCentre, const QRect& screen)
{
    // Places the dialog so its button centre sits under the cursor, then clamps it inside the
    // screen; max comes last, so a dialog larger than the screen aligns to the screen's top-left.
    // E.g. screen width 1920, dialog 300, cursor 1900, centre 50: left 1850 becomes 1620.
    int left = cursor.x() - buttonCentre.x();
    int top = cursor.y() - buttonCentre.y();
    left = std::max(screen.left(), std::min(left, screen.left() + screen.width() - dialogSize.width()));
    top = std::max(screen.top(), std::min(top, screen.top() + screen.height() - dialogSize.height()));
    return {left, top};
}

QImage SnapshotPicture(const QImage& picture, TColor background, bool transparent)
{
    if (!transparent)
        return picture.copy();
    QImage snapshot = picture.convertToFormat(QImage::Format_ARGB32);
    // Only the RGB part is compared, so a pixel matches whatever alpha the converted picture gives
    // it.
    const QRgb key = TColorToQRgb(background) & 0xFFFFFFu;
    for (int y = 0; y < snapshot.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(snapshot.scanLine(y));
        for (int x = 0; x < snapshot.width(); ++x)
            if ((line[x] & 0xFFFFFFu) == key)
                line[x] = key;  // alpha 0, the colour kept for readers that ignore alpha
    }
    return snapshot;
}

QMimeData* SnapshotMimeData(const QImage& snapshot)
{
    // Returned without a parent; the caller owns it until handing it on, e.g. to the clipboard.
    auto* mime = new QMimeData;
    mime->setImageData(snapshot);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // PNG bytes are added as well, so the alpha set above reaches receivers that read image/png.
    snapshot.save(&buffer, "PNG");
    mime->setData(QStringLiteral("image/png"), png);
    return mime;
}

TSnapshotSettingForm::TSnapshotSettingForm(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    CheckBox1 = new QCheckBox(QStringLiteral("Axis(Origin)"), this);
    CheckBox2 = new QCheckBox(QStringLiteral("Grid"), this);
    CheckBox3 = new QCheckBox(QStringLiteral("Information"), this);
    CheckBox4 = new QCheckBox(QStringLiteral("Transparent"), this);
    CheckBox6 = new QCheckBox(QStringLiteral("BK White"), this);
    for (QCheckBox* box : {CheckBox1, CheckBox2, CheckBox3, CheckBox4, CheckBox6})
        layout->addWidget(box);
    auto* buttons = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button2 = new QPushButton(QStringLiteral("CANCEL"), this);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    layout->addLayout(buttons);
    // Enter triggers OK.
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}
