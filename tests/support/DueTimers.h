#pragma once
// Time passing for an object's timers without waiting for it: each timer the object has running
// receives its timer event, as the event loop delivers it once the interval is over. A stopped
// timer is no longer registered and receives nothing.
class QObject;

// Delivers one timer event to `object` for each of its running timers; the number delivered.
int DeliverDueTimers(QObject* object);
