#include "layoutwindow/SnapshotSetting.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

QPoint PlaceSnapshotDialog(QPoint cursor, QSize dialogSize, QPoint buttonCentre, const QRect& screen)
{
    int left = cursor.x() - buttonCentre.x();
    int top = cursor.y() - buttonCentre.y();
    left = std::max(screen.left(), std::min(left, screen.left() + screen.width() - dialogSize.width()));
    top = std::max(screen.top(), std::min(top, screen.top() + screen.height() - dialogSize.height()));
    return {left, top};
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
    // The picture is always copied opaque: the box stays checked and cannot be changed.
    CheckBox4->setChecked(true);
    CheckBox4->setEnabled(false);
    for (QCheckBox* box : {CheckBox1, CheckBox2, CheckBox3, CheckBox4, CheckBox6})
        layout->addWidget(box);
    auto* buttons = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button2 = new QPushButton(QStringLiteral("CANCEL"), this);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    layout->addLayout(buttons);
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}
