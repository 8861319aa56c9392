#pragma once
// On X11, the text forms of a secret on the clipboard (UTF8_STRING, STRING,
// TEXT) are answered here, straight from the locked buffer, instead of by
// Qt, whose answer converts the text through strings it frees unwiped.
// Everything else (TARGETS, the MIME types) is left to Qt.

// Installs the answer once, when the program runs on X11; otherwise nothing.
void WatchX11Selection();
