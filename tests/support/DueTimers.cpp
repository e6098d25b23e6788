/*
 * Takes the object's timers from the current thread's event dispatcher and sends each a timer
 * event synchronously, so its handler runs before this returns.
 */
#include "tests/support/DueTimers.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QObject>
#include <QTimerEvent>

int DeliverDueTimers(QObject* object)
{
    const QList<QAbstractEventDispatcher::TimerInfo> timers = QAbstractEventDispatcher::instance()->registeredTimers(object);
    for (const QAbstractEventDispatcher::TimerInfo& timer : timers) {
        QTimerEvent event(timer.timerId);
        QCoreApplication::sendEvent(object, &event);
    }
    return static_cast<int>(timers.size());
}
