#include "internal/text_1252.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QWidget>
#include <algorithm>
#include <cstring>

#include "internal/secret_edit.h"
#include "windows_1252_table.h"
#include "wipe.h"

// Every character of the set lies below U+10000: one QChar each.
QChar CharOfWindows1252(unsigned char byte) {
    return QChar(static_cast<char16_t>(Windows1252ToCodePoint(byte)));
}

std::optional<char> Windows1252ByteOf(QChar character) {
    if (const std::optional<unsigned char> byte = CodePointToWindows1252(character.unicode())) {
        return static_cast<char>(*byte);
    }
    return std::nullopt;
}

QString FromWindows1252(std::string_view bytes) {
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    for (char byte : bytes) {
        text.append(CharOfWindows1252(static_cast<unsigned char>(byte)));
    }
    return text;
}

std::optional<std::string> ToWindows1252(const QString& text) {
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    for (QChar character : text) {
        const std::optional<char> byte = Windows1252ByteOf(character);
        if (!byte) {
            SecureWipe(bytes.data(), bytes.size());
            return std::nullopt;
        }
        bytes.push_back(*byte);
    }
    return bytes;
}

bool IsWindows1252(QChar character) {
    return Windows1252ByteOf(character).has_value();
}

bool IsWindows1252(const QString& text) {
    for (QChar character : text) {
        if (!IsWindows1252(character)) {
            return false;
        }
    }
    return true;
}

// A lone CR or LF (from a file made elsewhere) is no line break of the edit:
// it is shown as its control picture and handed back as the same byte, so
// editing an entry never converts it. Neither picture is in Windows-1252, so
// nobody can type one.
constexpr char16_t LoneCarriageReturn = 0x240D;
constexpr char16_t LoneLineFeed = 0x240A;

QString FromWindows1252Lines(std::string_view bytes) {
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            ++i;
            text.append(QLatin1Char('\n'));
        } else if (bytes[i] == '\r') {
            text.append(QChar(LoneCarriageReturn));
        } else if (bytes[i] == '\n') {
            text.append(QChar(LoneLineFeed));
        } else {
            text.append(CharOfWindows1252(static_cast<unsigned char>(bytes[i])));
        }
    }
    return text;
}

std::string ToWindows1252Lines(const QString& text) {
    std::string bytes;
    // Room for every line break as CR LF: no reallocation leaves a copy behind.
    bytes.reserve(2 * static_cast<std::size_t>(text.size()));
    for (QChar character : text) {
        if (character == QLatin1Char('\n') || character == QChar::ParagraphSeparator ||
            character == QChar::LineSeparator) {
            bytes += "\r\n";
        } else if (character == QChar(LoneCarriageReturn)) {
            bytes.push_back('\r');
        } else if (character == QChar(LoneLineFeed)) {
            bytes.push_back('\n');
        } else {
            // Edits refuse what has no byte, so this fallback is never shown.
            bytes.push_back(Windows1252ByteOf(character).value_or('?'));
        }
    }
    return bytes;
}

std::string WidgetText1252(const QWidget& widget) {
    QString text;
    if (const auto* secret = dynamic_cast<const SecretEdit*>(&widget)) {
        // Only tests ask for a secret edit's text this way.
        std::string bytes(static_cast<std::size_t>(secret->Length()), '\0');
        secret->CopyText(bytes.data(), static_cast<int>(bytes.size()) + 1);
        return bytes;
    }
    if (widget.isWindow()) {
        text = widget.windowTitle();
    } else if (const auto* line = dynamic_cast<const QLineEdit*>(&widget)) {
        text = line->text();
    } else if (const auto* notes = dynamic_cast<const QPlainTextEdit*>(&widget)) {
        // The raw text keeps no-break spaces, which toPlainText turns into spaces.
        return ToWindows1252Lines(notes->document()->toRawText());
    } else if (const auto* button = dynamic_cast<const QAbstractButton*>(&widget)) {
        text = button->text();
    } else if (const auto* label = dynamic_cast<const QLabel*>(&widget)) {
        text = label->text();
    } else {
        // A child dialog keeps its caption even though nothing shows it.
        text = widget.windowTitle();
    }
    return ToWindows1252(text).value_or(std::string());
}

void SetWidgetText1252(QWidget& widget, std::string_view bytes) {
    if (auto* secret = dynamic_cast<SecretEdit*>(&widget)) {
        secret->SetText(bytes);
    } else if (widget.isWindow()) {
        widget.setWindowTitle(FromWindows1252(bytes));
    } else if (auto* line = dynamic_cast<QLineEdit*>(&widget)) {
        line->setText(FromWindows1252(bytes));
    } else if (auto* notes = dynamic_cast<QPlainTextEdit*>(&widget)) {
        notes->setPlainText(FromWindows1252Lines(bytes));
    } else if (auto* button = dynamic_cast<QAbstractButton*>(&widget)) {
        button->setText(FromWindows1252(bytes));
    } else if (auto* label = dynamic_cast<QLabel*>(&widget)) {
        label->setText(FromWindows1252(bytes));
    } else {
        widget.setWindowTitle(FromWindows1252(bytes));
    }
}

int CopyWidgetText1252(const QWidget* widget, char* buffer, int size) {
    if (buffer == nullptr || size <= 0) {
        return 0;
    }
    if (const auto* secret = dynamic_cast<const SecretEdit*>(widget)) {
        return secret->CopyText(buffer, size);
    }
    // The text may be a password: the copy is wiped before it is released.
    std::string text = widget != nullptr ? WidgetText1252(*widget) : std::string();
    const int count = std::min<int>(static_cast<int>(text.size()), size - 1);
    std::memcpy(buffer, text.data(), static_cast<std::size_t>(count));
    buffer[count] = '\0';
    SecureWipe(text.data(), text.size());
    return count;
}

int WidgetTextLength1252(const QWidget* widget) {
    if (widget == nullptr) {
        return 0;
    }
    if (const auto* secret = dynamic_cast<const SecretEdit*>(widget)) {
        return secret->Length();
    }
    std::string text = WidgetText1252(*widget);
    const int length = static_cast<int>(text.size());
    SecureWipe(text.data(), text.size());
    return length;
}
