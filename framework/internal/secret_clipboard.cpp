#include "internal/secret_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QTimer>

#include "clipboard.h"
#include "internal/text_1252.h"
#include "wipe.h"

namespace {

// The hint that clipboard managers honour: keep it out of the history.
constexpr char PasswordManagerHint[] = "x-kde-passwordManagerHint";

struct TSecretClip {
    // Ours while the clipboard holds it.
    QPointer<QMimeData> Placed;
    // The text inside it, shared with it; wiped when it goes.
    QString Held;
    std::chrono::steady_clock::time_point Deadline;
    QPointer<QTimer> Timer;
    bool Watching = false;
};

TSecretClip& Clip() {
    static TSecretClip clip;
    return clip;
}

TClipboardClock Clock = nullptr;

std::chrono::steady_clock::time_point Now() {
    return Clock != nullptr ? Clock() : std::chrono::steady_clock::now();
}

bool StillOurs() {
    const TSecretClip& clip = Clip();
    return !clip.Placed.isNull() && QGuiApplication::clipboard()->mimeData() == clip.Placed.data();
}

// The clipboard has let go of the secret (or is about to): wipe it.
void Forget() {
    TSecretClip& clip = Clip();
    if (!clip.Held.isEmpty()) {
        SecureWipe(const_cast<QChar*>(clip.Held.constData()),
                   static_cast<std::size_t>(clip.Held.size()) * sizeof(QChar));
    }
    clip.Held = QString();
    clip.Placed = nullptr;
    if (!clip.Timer.isNull()) {
        clip.Timer->stop();
    }
}

void Schedule() {
    TSecretClip& clip = Clip();
    if (clip.Timer.isNull()) {
        clip.Timer = new QTimer(qApp);
        clip.Timer->setSingleShot(true);
        QObject::connect(clip.Timer, &QTimer::timeout, clip.Timer, &CheckClipboardExpiry);
    }
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(clip.Deadline - Now()).count();
    clip.Timer->start(static_cast<int>(std::max<long long>(left, 1)));
}

void WatchClipboard() {
    TSecretClip& clip = Clip();
    if (clip.Watching) {
        return;
    }
    clip.Watching = true;
    // Something else copied: the secret is no longer there to clear.
    QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, [] {
        if (!StillOurs()) {
            Forget();
        }
    });
}

} // namespace

void CopySecretToClipboard(std::string_view bytes) {
    Forget();
    TSecretClip& clip = Clip();
    clip.Held = FromWindows1252(bytes);
    auto* mime = new QMimeData;
    mime->setText(clip.Held);
    mime->setData(QLatin1String(PasswordManagerHint), QByteArrayLiteral("secret"));
    clip.Placed = mime;
    WatchClipboard();
    QGuiApplication::clipboard()->setMimeData(mime, QClipboard::Clipboard);
    clip.Deadline = Now() + std::chrono::seconds(ClipboardClearSeconds);
    Schedule();
}

void ClearSecretClipboard() {
    if (StillOurs()) {
        QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
    }
    Forget();
}

void CheckClipboardExpiry() {
    const TSecretClip& clip = Clip();
    if (clip.Placed.isNull() && clip.Held.isEmpty()) {
        return;
    }
    if (!StillOurs()) {
        Forget();
    } else if (Now() >= clip.Deadline) {
        ClearSecretClipboard();
    } else {
        Schedule();
    }
}

void SetClipboardClock(TClipboardClock clock) {
    Clock = clock;
}

void WipeString(QString& text) {
    // Shared characters belong to someone else too (the clipboard's own).
    if (text.isDetached() && !text.isEmpty()) {
        SecureWipe(text.data(), static_cast<std::size_t>(text.size()) * sizeof(QChar));
    }
    text = QString();
}
