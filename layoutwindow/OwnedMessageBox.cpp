#include "layoutwindow/OwnedMessageBox.h"

#include "layoutwindow/ScreenPlacement.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace {

class TOwnedMessageBox : public QMessageBox {
public:
    TOwnedMessageBox(QWidget* owner, Icon icon, const QString& text)
        : QMessageBox(icon, QCoreApplication::applicationName(), text, Ok, owner != nullptr ? owner->window() : nullptr), Owner_(parentWidget())
    {
        if (Owner_ != nullptr)
            Owner_->installEventFilter(this);
    }
    ~TOwnedMessageBox() override
    {
        if (Owner_ != nullptr)
            Owner_->removeEventFilter(this);
    }
    TOwnedMessageBox(const TOwnedMessageBox&) = delete;
    TOwnedMessageBox& operator=(const TOwnedMessageBox&) = delete;

protected:
    void showEvent(QShowEvent* event) override
    {
        // The box takes its size here.
        QMessageBox::showEvent(event);
        CentreOnOwner();
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A window shown just before (the main window at start-up) is placed by the window
        // manager only once it is mapped, which may be after the box appeared.
        if (watched == Owner_ && isVisible() && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
            CentreOnOwner();
        return QMessageBox::eventFilter(watched, event);
    }

private:
    void CentreOnOwner()
    {
        if (Owner_ != nullptr)
            PlaceInWorkArea(this, CentredOn(*Owner_, WindowFrameSize(this)));
    }

    QPointer<QWidget> Owner_;
};

}  // namespace

void ShowOwnedMessage(QWidget* owner, QMessageBox::Icon icon, const QString& text)
{
    TOwnedMessageBox box(owner, icon, text);
    box.exec();
}
