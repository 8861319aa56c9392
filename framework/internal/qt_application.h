#pragma once
// The one QApplication of the process, made on first need and kept to the
// end (Qt allows one; tests make and drop many TApplication objects).

#include <QFont>

class QApplication;
class QIcon;
class QPixmap;

QApplication& EnsureQtApplication();
// Command-line arguments for Qt's own options; only before the first use.
void SetQtArguments(int argc, char** argv);

// The raised grey 3-D controls: Qt's "Windows" style on a grey palette,
// password characters shown as asterisks. Off: the desktop's own style.
void SetClassicLook(bool on);

// The font that stands for a template's font at that point size: the
// desktop's sans-serif face.
QFont DialogFont(const char* templateFontName, int points);

// An icon resource by name, rendered from its SVG; null when it is missing.
QIcon IconByName(const char* name);
QPixmap IconPixmap(const char* name, int size);
