/*
 * Turns a window style into the five words of _MOTIF_WM_HINTS and stores them as a property on the
 * native X11 window. MotifHintsOf is plain bit arithmetic and touches no window;
 * SetWindowManagerHints fetches Qt's own xcb connection, has the native window made, asks the
 * server for the property's atom and then replaces the value. When there is no X11 connection or
 * no atom it returns quietly and writes no hints.
 */
#include "internal/window_manager_hints.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWidget>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "window_styles.h"

namespace {

// The Motif window manager's hint bits, which window managers still read.
constexpr std::uint32_t HintsFunctions = 1U << 0;
constexpr std::uint32_t HintsDecorations = 1U << 1;
constexpr std::uint32_t FunctionResize = 1U << 1;
constexpr std::uint32_t FunctionMove = 1U << 2;
constexpr std::uint32_t FunctionMinimize = 1U << 3;
constexpr std::uint32_t FunctionMaximize = 1U << 4;
constexpr std::uint32_t FunctionClose = 1U << 5;
constexpr std::uint32_t DecorationBorder = 1U << 1;
constexpr std::uint32_t DecorationResizeHandle = 1U << 2;
constexpr std::uint32_t DecorationTitle = 1U << 3;
constexpr std::uint32_t DecorationMenu = 1U << 4;
constexpr std::uint32_t DecorationMinimize = 1U << 5;
constexpr std::uint32_t DecorationMaximize = 1U << 6;

constexpr std::string_view HintsAtomName = "_MOTIF_WM_HINTS";

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};

} // namespace

TMotifHints MotifHintsOf(std::uint32_t style) {
    std::uint32_t functions = 0;
    std::uint32_t decorations = DecorationBorder;
    // WS_CAPTION is more than one bit in Win32, so the whole mask is compared: a style with only
    // its border bit must not gain a title bar.
    if ((style & WS_CAPTION) == WS_CAPTION) {
        functions |= FunctionMove;
        decorations |= DecorationTitle;
    }
    if (style & WS_THICKFRAME) {
        functions |= FunctionResize;
        decorations |= DecorationResizeHandle;
    }
    if (style & WS_SYSMENU) {
        functions |= FunctionClose;
        decorations |= DecorationMenu;
    }
    if (style & WS_MINIMIZEBOX) {
        functions |= FunctionMinimize;
        decorations |= DecorationMinimize;
    }
    if (style & WS_MAXIMIZEBOX) {
        functions |= FunctionMaximize;
        decorations |= DecorationMaximize;
    }
    // WS_CAPTION with WS_SYSMENU gives flags 3, functions 4 | 32 = 36 and decorations 2 | 8 | 16 =
    // 26. Both flag bits are set even when functions is 0, which then means that none is offered.
    return {HintsFunctions | HintsDecorations, functions, decorations, 0, 0};
}

void SetWindowManagerHints(QWidget& window, std::uint32_t style) {
    auto* x11 =
        qApp != nullptr ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
    if (connection == nullptr) {
        return;
    }
    // Qt writes its own hints when it makes the native window: ours go after.
    const auto id = static_cast<xcb_window_t>(window.winId());
    // The 0 lets the server create the atom if no client has named it yet. Waiting for the reply
    // is a round trip, and xcb allocates the reply with malloc, hence FreeReply.
    const std::unique_ptr<xcb_intern_atom_reply_t, FreeReply> atom(xcb_intern_atom_reply(
        connection,
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(HintsAtomName.size()),
                        HintsAtomName.data()),
        nullptr));
    if (atom == nullptr) {
        return;
    }
    const TMotifHints hints = MotifHintsOf(style);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, atom->atom, atom->atom, 32,
                        static_cast<std::uint32_t>(hints.size()), hints.data());
    // xcb only queues the request; without the flush it could still be waiting when the window is
    // shown.
    xcb_flush(connection);
}
