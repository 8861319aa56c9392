#include "idle_watch.h"

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>

namespace {

std::chrono::milliseconds MinuteLength{0};

std::chrono::milliseconds OneMinute() {
    return MinuteLength.count() > 0 ? MinuteLength : std::chrono::minutes(1);
}

bool IsInput(QEvent::Type type) {
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TabletPress:
        return true;
    default:
        return false;
    }
}

} // namespace

// Sees every event of the program before its window does.
class IdleInputFilter : public QObject {
public:
    explicit IdleInputFilter(std::function<void()> idle) : Idle(std::move(idle)) {
        Timer.setSingleShot(true);
        Timer.callOnTimeout([this] { Idle(); });
        qApp->installEventFilter(this);
    }
    ~IdleInputFilter() override { qApp->removeEventFilter(this); }

    void SetMinutes(int minutes) {
        Minutes = minutes;
        Restart();
    }
    void Restart() {
        if (Minutes <= 0) {
            Timer.stop();
            return;
        }
        Timer.start(OneMinute() * Minutes);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (Minutes > 0 && IsInput(event->type())) {
            Restart();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> Idle;
    QTimer Timer;
    int Minutes = 0;
};

TIdleWatch::TIdleWatch(std::function<void()> idle)
    : Filter(std::make_unique<IdleInputFilter>(std::move(idle))) {}

TIdleWatch::~TIdleWatch() = default;

void TIdleWatch::SetMinutes(int minutes) {
    Filter->SetMinutes(minutes);
}

void TIdleWatch::Restart() {
    Filter->Restart();
}

void TIdleWatch::SetMinuteLengthForTests(std::chrono::milliseconds length) {
    MinuteLength = length;
}
