#include "internal/secret_clipboard.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <memory>

#include "internal/secret_copy.h"
#include "internal/x11_selection.h"
#include "wipe.h"

namespace {

constexpr char PlainText[] = "text/plain";
// How long the empty text stands before Wardlock gives the clipboard up:
// time for a manager or a compositor to take its own copy of it.
constexpr int GiveUpMilliseconds = 500;
// At the end of the run, the most the program waits for that.
constexpr int EndingMilliseconds = 200;

QLatin1String Latin1Of(std::string_view name) {
    return QLatin1String(name.data(), static_cast<qsizetype>(name.size()));
}

bool OnWayland() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

// The clipboard's data while it holds the secret: every form is made on
// request from the locked buffer, and the bytes handed to Qt are that buffer
// itself (no copy of Qt's own), wiped when the secret goes.
class SecretMimeData : public QMimeData {
public:
    QStringList formats() const override {
        // weston keeps a copy of every "text/plain" selection and offers it
        // again once the selection goes, whatever replaced it meanwhile; the
        // type that names its character set it leaves alone. X11 needs
        // "text/plain" for Qt to offer the text forms at all.
        if (OnWayland()) {
            return {Latin1Of(Utf8TextType), Latin1Of(PasswordManagerHint)};
        }
        return {QLatin1String(PlainText), Latin1Of(Utf8TextType), Latin1Of(PasswordManagerHint)};
    }
    bool hasFormat(const QString& format) const override { return formats().contains(format); }

protected:
    QVariant retrieveData(const QString& format, QMetaType type) const override;
};

// The empty text of a clearing, in both text types: a compositor that keeps
// the last text copies only the one that names its character set.
class EmptyTextMimeData : public QMimeData {
public:
    QStringList formats() const override {
        return {QLatin1String(PlainText), Latin1Of(Utf8TextType)};
    }
    bool hasFormat(const QString& format) const override { return formats().contains(format); }

protected:
    QVariant retrieveData(const QString& format, QMetaType type) const override {
        if (!hasFormat(format)) {
            return {};
        }
        return type.id() == QMetaType::QString ? QVariant(QString(QLatin1String("")))
                                               : QVariant(QByteArray(""));
    }
};

struct TSecretClip {
    // Ours while the clipboard holds it; the clipboard deletes it when
    // something else is copied, so Holding says whether it was there.
    QPointer<QMimeData> Placed;
    bool Holding = false;
    // The empty text that stands in for a cleared secret until given up.
    QPointer<QMimeData> Emptied;
    // On Wayland, the secret's data after its clearing, serving nothing.
    QPointer<QMimeData> Spent;
    std::unique_ptr<ClipText> Held;
    std::function<void()> Gone;
    std::chrono::steady_clock::time_point Deadline;
    QPointer<QTimer> Timer;
    bool Watching = false;
};

TSecretClip& Clip() {
    static TSecretClip clip;
    return clip;
}

QVariant SecretMimeData::retrieveData(const QString& format, QMetaType type) const {
    const TSecretClip& clip = Clip();
    if (clip.Placed.data() != this || clip.Held == nullptr) {
        return {};
    }
    if (format == Latin1Of(PasswordManagerHint)) {
        return QByteArray("secret");
    }
    if (format != QLatin1String(PlainText) && format != Latin1Of(Utf8TextType)) {
        return {};
    }
    const std::string_view utf8 = clip.Held->Utf8View();
    if (type.id() == QMetaType::QString) {
        // Only a reader in this process asks for a string.
        return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    }
    return QByteArray::fromRawData(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

TClipboardClock Clock = nullptr;

std::chrono::steady_clock::time_point Now() {
    return Clock != nullptr ? Clock() : std::chrono::steady_clock::now();
}

bool Shows(const QPointer<QMimeData>& data) {
    return !data.isNull() && QGuiApplication::clipboard()->mimeData() == data.data();
}

// The clipboard has let go of the secret (or is about to): wipe it.
void Forget() {
    TSecretClip& clip = Clip();
    if (clip.Held != nullptr) {
        clip.Held->Wipe();
    }
    clip.Placed = nullptr;
    clip.Holding = false;
    if (!clip.Timer.isNull()) {
        clip.Timer->stop();
    }
    if (std::function<void()> gone = std::move(clip.Gone)) {
        clip.Gone = nullptr;
        gone();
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
        if (Clip().Holding && !SecretOnClipboard()) {
            Forget();
        }
    });
}

// Gives up the empty text, unless something else was copied since.
void GiveUpEmptied() {
    TSecretClip& clip = Clip();
    if (Shows(clip.Emptied)) {
        QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
    }
    clip.Emptied = nullptr;
}

// The empty text in Wardlock's name, in the secret's place.
void PlaceEmptyText() {
    auto* empty = new EmptyTextMimeData;
    Clip().Emptied = empty;
    QGuiApplication::clipboard()->setMimeData(empty, QClipboard::Clipboard);
}

// The last moments of the run: let the others take the empty text.
void HandOverEmptyText() {
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < EndingMilliseconds) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                            QEventLoop::X11ExcludeTimers,
                                        EndingMilliseconds / 4);
        if (!Shows(Clip().Emptied)) {
            break;
        }
    }
}

} // namespace

void CopySecretToClipboard(std::string_view bytes, std::function<void()> gone) {
    Forget();
    TSecretClip& clip = Clip();
    if (clip.Held == nullptr) {
        clip.Held = std::make_unique<ClipText>();
    }
    if (!FillClipText(bytes, *clip.Held)) {
        return; // longer than any field: nothing is copied
    }
    auto* mime = new SecretMimeData;
    clip.Placed = mime;
    clip.Holding = true;
    clip.Emptied = nullptr;
    clip.Spent = nullptr;
    WatchClipboard();
    WatchX11Selection();
    QGuiApplication::clipboard()->setMimeData(mime, QClipboard::Clipboard);
    clip.Gone = std::move(gone);
    clip.Deadline = Now() + std::chrono::seconds(ClipboardClearSeconds);
    Schedule();
}

void ClearSecretClipboard(bool ending) {
    TSecretClip& clip = Clip();
    const bool ours = SecretOnClipboard();
    const QPointer<QMimeData> shown = clip.Placed;
    Forget();
    if (ours && !ending && OnWayland()) {
        // weston takes a new selection only with the serial of an input
        // newer than the copy's; refused, the empty text would still take
        // the secret's data away, and weston would offer its own copy of
        // the secret again. The wiped data stays and serves nothing, until
        // the end of the run, which comes after some input of the user's.
        clip.Spent = shown;
        return;
    }
    if (ours || (ending && Shows(clip.Spent))) {
        clip.Spent = nullptr;
        PlaceEmptyText();
        if (!ending) {
            QTimer::singleShot(GiveUpMilliseconds, qApp, &GiveUpEmptied);
            return;
        }
        HandOverEmptyText();
    }
    if (ending) {
        GiveUpEmptied();
    }
}

void CheckClipboardExpiry() {
    const TSecretClip& clip = Clip();
    if (!clip.Holding) {
        return;
    }
    if (!SecretOnClipboard()) {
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

const ClipText* HeldSecret() {
    return Clip().Held.get();
}

bool SecretOnClipboard() {
    return Shows(Clip().Placed);
}

void WipeString(QString& text) {
    // Shared characters belong to someone else too (the clipboard's own).
    if (text.isDetached() && !text.isEmpty()) {
        SecureWipe(text.data(), static_cast<std::size_t>(text.size()) * sizeof(QChar));
    }
    text = QString();
}
