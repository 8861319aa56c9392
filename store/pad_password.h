#pragma once
// The short-password rule that every password dialog applies before a
// password is used: the cipher key is the first seven bytes of the padded
// text, so files written anywhere depend on this byte for byte.

// `password`: a NUL-terminated text in a buffer of at least 8 bytes. A text of
// fewer than 6 characters is filled out to exactly 7 with the byte
// (S mod 31) + 1, S being the 16-bit sum of its unsigned bytes; a longer one
// is left as it is.
void PadPassword(char* password);
