#include "internal/text_1252.h"

#include <QAbstractButton>
#include <QLabel>
#include <QWidget>
#include <algorithm>
#include <cstring>

#include "internal/edit_control.h"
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

namespace {

// The Windows-1252 bytes of one character of a multi-line text, 1 or 2.
int LineCharacterBytes(QChar character, char* bytes) {
    if (character == QLatin1Char('\n') || character == QChar::ParagraphSeparator ||
        character == QChar::LineSeparator) {
        bytes[0] = '\r';
        bytes[1] = '\n';
        return 2;
    }
    if (character == QChar(LoneCarriageReturn)) {
        bytes[0] = '\r';
    } else if (character == QChar(LoneLineFeed)) {
        bytes[0] = '\n';
    } else {
        // Edits refuse what has no byte, so this fallback is never shown.
        bytes[0] = Windows1252ByteOf(character).value_or('?');
    }
    return 1;
}

} // namespace

int CopyCharacters1252(const QString& text, char* buffer, int size) {
    if (buffer == nullptr || size <= 0) {
        return 0;
    }
    const int count = std::min(static_cast<int>(text.size()), size - 1);
    for (int i = 0; i < count; ++i) {
        buffer[i] = Windows1252ByteOf(text[i]).value_or('?');
    }
    buffer[count] = '\0';
    return count;
}

int CopyLines1252(const QString& text, char* buffer, int size) {
    if (buffer == nullptr || size <= 0) {
        return 0;
    }
    int count = 0;
    for (QChar character : text) {
        char pair[2];
        const int length = LineCharacterBytes(character, pair);
        if (count + length > size - 1) {
            break;
        }
        std::memcpy(buffer + count, pair, static_cast<std::size_t>(length));
        count += length;
    }
    buffer[count] = '\0';
    return count;
}

namespace {

// The text of a window or a control that is no edit.
QString CaptionOf(const QWidget& widget) {
    if (widget.isWindow()) {
        return widget.windowTitle();
    }
    if (const auto* button = dynamic_cast<const QAbstractButton*>(&widget)) {
        return button->text();
    }
    if (const auto* label = dynamic_cast<const QLabel*>(&widget)) {
        return label->text();
    }
    // A child dialog keeps its caption even though nothing shows it.
    return widget.windowTitle();
}

} // namespace

void SetWidgetText1252(QWidget& widget, std::string_view bytes) {
    if (EditControl* edit = EditControlOf(&widget)) {
        edit->SetText(bytes);
    } else if (widget.isWindow()) {
        widget.setWindowTitle(FromWindows1252(bytes));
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
    if (widget == nullptr) {
        buffer[0] = '\0';
        return 0;
    }
    if (const EditControl* edit = EditControlOf(widget)) {
        return edit->CopyText(buffer, size);
    }
    return CopyCharacters1252(CaptionOf(*widget), buffer, size);
}

int WidgetTextLength1252(const QWidget* widget) {
    if (widget == nullptr) {
        return 0;
    }
    if (const EditControl* edit = EditControlOf(widget)) {
        return edit->TextLength();
    }
    return static_cast<int>(CaptionOf(*widget).size());
}
