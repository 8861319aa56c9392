#pragma once
// On X11, every request for a secret on the clipboard is answered here, as
// wardlock-cli's clip answers it (x11/selection_answer.h): the text forms
// straight from the locked buffer, instead of by Qt, whose answer converts
// the text through strings it frees unwiped and puts '?' for a character
// Latin-1 lacks; TARGETS with those forms alone. Qt keeps TIMESTAMP.

// Installs the answer once, when the program runs on X11; otherwise nothing.
void WatchX11Selection();
