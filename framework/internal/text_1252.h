#pragma once
// The edge between Qt's Unicode strings and Wardlock's 8-bit Windows-1252
// texts. Every byte has a character (the five unassigned bytes map to the C1
// controls of the same value, as the old system did), so bytes survive a
// round trip; a character outside that set has no byte and is refused.

#include <QString>
#include <optional>
#include <string>
#include <string_view>

class QWidget;

QString FromWindows1252(std::string_view bytes);
// std::nullopt when some character has no Windows-1252 byte.
std::optional<std::string> ToWindows1252(const QString& text);
bool IsWindows1252(QChar character);
// One character at a time, for text that must not pass through a string.
QChar CharOfWindows1252(unsigned char byte);
std::optional<char> Windows1252ByteOf(QChar character);
bool IsWindows1252(const QString& text);

// The multi-line edit's form: "\n" in Qt, CR LF in bytes. Lone CR or LF
// bytes also start a new line.
QString FromWindows1252Lines(std::string_view bytes);

// Writes a text's bytes to a buffer, one character at a time: at most
// size - 1 bytes and a terminator; returns the bytes written. The Lines form
// writes line breaks as CR LF, as the multi-line edit hands them out.
int CopyCharacters1252(const QString& text, char* buffer, int size);
int CopyLines1252(const QString& text, char* buffer, int size);

// GetWindowText for any window or control: the caption of a window, the
// content of an edit (line breaks as CR LF), the label of a button or static;
// at most size - 1 bytes and a terminator. Returns the bytes copied.
int CopyWidgetText1252(const QWidget* widget, char* buffer, int size);
int WidgetTextLength1252(const QWidget* widget);
void SetWidgetText1252(QWidget& widget, std::string_view bytes);
