// The program icon: a blue shield carrying a gold padlock, drawn for Wardlock.

#include "icon.h"

namespace {

// Shapes paint in document order: the shackle comes before the lock's body, which then covers its
// ends (they reach y 22, the body starts at 21). The XML declaration must stay the very first
// characters, so no line break may follow the opening parenthesis.
constexpr std::string_view IconSvg = R"svg(<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="48" height="48" viewBox="0 0 48 48">
  <path d="M24 2 L43 9 V22 C43 34 35 42 24 46 C13 42 5 34 5 22 V9 Z"
        fill="#2a4d8f" stroke="#10234a" stroke-width="2" stroke-linejoin="round"/>
  <path d="M24 6 L39 11.5 V22 C39 31.5 33 38 24 41.5 Z" fill="#3b66b5"/>
  <path d="M17 22 V17 A7 7 0 0 1 31 17 V22" fill="none" stroke="#d9dce3"
        stroke-width="3.5" stroke-linecap="round"/>
  <rect x="13" y="21" width="22" height="16" rx="2.5" fill="#f2c230" stroke="#7a5a00"
        stroke-width="1.5"/>
  <circle cx="24" cy="27.5" r="2.6" fill="#4a3600"/>
  <rect x="22.8" y="28.5" width="2.4" height="5" rx="1" fill="#4a3600"/>
</svg>
)svg";

} // namespace

const TIconResource IconMain = {"ICON", IconSvg};
