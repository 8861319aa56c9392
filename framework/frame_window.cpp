#include "frame_window.h"

#include <QCloseEvent>
#include <QLayout>
#include <QMenuBar>
#include <QPainter>
#include <QShortcut>
#include <QTimer>
#include <cstdio>

#include "application.h"
#include "dialog.h"
#include "framework_access.h"
#include "internal/frame_widget.h"
#include "internal/qt_application.h"
#include "internal/text_1252.h"
#include "internal/window_manager_hints.h"
#include "menu.h"
#include "menu_items.h"
#include "resources.h"

namespace {

constexpr int MenuFontPoints = 8;

// The menu bar with one straight line under its whole width, as the old
// system drew it, at any scale.
class FrameMenuBar : public QMenuBar {
public:
    using QMenuBar::QMenuBar;

protected:
    void paintEvent(QPaintEvent* event) override {
        QMenuBar::paintEvent(event);
        QPainter painter(this);
        // Drawn after the base class so the bar's own painting cannot cover it; a bar 22 high gets
        // its line at row 21.
        painter.fillRect(0, height() - 1, width(), 1, palette().color(QPalette::Dark));
    }
};

// F10 opens the menu bar's first menu, as on the old system and in most
// desktops; the arrow keys go on from there.
void OpenMenuOnF10(QMainWindow& widget) {
    auto* key = new QShortcut(QKeySequence(Qt::Key_F10), &widget);
    QObject::connect(key, &QShortcut::activated, &widget, [&widget] {
        QMenuBar* bar = widget.menuBar();
        const QList<QAction*> menus = bar->actions();
        if (!menus.isEmpty()) {
            bar->setActiveAction(menus.first());
        }
    });
}

} // namespace

FrameWidget::FrameWidget(TFrameWindow* owner, bool canMaximize)
    : QMainWindow(nullptr), Owner(owner), CanMaximize(canMaximize) {}

void FrameWidget::closeEvent(QCloseEvent* event) {
    // Ignored before anything else: Qt must not close the widget itself, because Destroy hides it
    // and the destructor deletes it.
    event->ignore();
    if (Owner != nullptr && !Owner->IsClosed()) {
        Owner->SendMessage(WM_CLOSE);
    }
}

void FrameWidget::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && !CanMaximize &&
        (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
        // The zero timer lets Qt finish the current state change before it is undone. With this
        // widget as context, the call is dropped if the widget goes first.
        QTimer::singleShot(0, this, [this] {
            setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
        });
    }
}

TFrameWindow::TFrameWindow(TWindow* parent, const char* title, TWindow* client, bool shrinkToClient)
    : TWindow(parent), Client(client), ShrinkToClient(shrinkToClient),
      Title(title != nullptr ? title : "") {
    Attr.Style = WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN;
    if (Client != nullptr) {
        TFrameworkAccess::Adopt(*this, *Client);
    }
}

TFrameWindow::~TFrameWindow() {
    // The client's widget lives inside the frame's: take the client down first.
    delete Client;
    if (auto* widget = dynamic_cast<FrameWidget*>(GetHandle())) {
        widget->Detach();
        delete widget;
    }
}

bool TFrameWindow::AssignMenu(const char* menuName) {
    // The name is kept even when no template matches; the result tells the caller, and
    // CreateMenuBar looks it up again.
    MenuName = menuName != nullptr ? menuName : "";
    return FindMenuTemplate(MenuName) != nullptr;
}

bool TFrameWindow::SetIcon(TApplication*, const char* iconName) {
    IconName = iconName != nullptr ? iconName : "";
    if (GetHandle() != nullptr) {
        GetHandle()->setWindowIcon(IconByName(IconName.c_str()));
    }
    return FindIconResource(IconName) != nullptr;
}

TMenu* TFrameWindow::GetMenu() const {
    return Menu.get();
}

namespace {

Qt::WindowFlags FrameFlags(std::uint32_t style) {
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint;
    // WS_CAPTION covers two bits in Windows, so the whole mask is compared; one of them alone,
    // such as a plain border, gives no title.
    if ((style & WS_CAPTION) == WS_CAPTION) {
        flags |= Qt::WindowTitleHint;
    }
    if (style & WS_SYSMENU) {
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    }
    if (style & WS_MINIMIZEBOX) {
        flags |= Qt::WindowMinimizeButtonHint;
    }
    if (style & WS_MAXIMIZEBOX) {
        flags |= Qt::WindowMaximizeButtonHint;
    }
    return flags;
}

// The client's size exactly, with the menu bar above it.
QSize ShrunkToClient(FrameWidget& widget) {
    const QSize client = widget.centralWidget()->minimumSize();
    int barHeight = 0;
    if (QWidget* bar = widget.menuWidget()) {
        // The bar may wrap in a narrow frame, so its height is asked for at the client's width;
        // without such a height the size hint serves. A 400 by 300 client under a 22 high bar
        // gives 400 by 322.
        barHeight = bar->heightForWidth(client.width()) > 0 ? bar->heightForWidth(client.width())
                                                            : bar->sizeHint().height();
    }
    return {client.width(), client.height() + barHeight};
}

} // namespace

bool TFrameWindow::Create() {
    EnsureQtApplication();
    if (GetHandle() != nullptr) {
        return true;
    }
    const std::uint32_t style = Attr.Style;
    auto* widget = new FrameWidget(this, (style & WS_MAXIMIZEBOX) != 0);
    widget->setWindowFlags(FrameFlags(style));
    widget->setWindowTitle(FromWindows1252(Title));
    if (!IconName.empty()) {
        widget->setWindowIcon(IconByName(IconName.c_str()));
    }
    TFrameworkAccess::SetHandle(*this, widget);
    CreateMenuBar(*widget);
    if (!CreateClient(*widget)) {
        return false;
    }
    const QSize size = ShrinkToClient ? ShrunkToClient(*widget) : QSize(640, 480);
    if ((style & WS_THICKFRAME) == 0) {
        widget->setFixedSize(size);
    } else {
        widget->resize(size);
    }
    // Lays out the menu bar now, so its mnemonics work from the first key.
    widget->layout()->activate();
    // A client that ended the program while it was set up (a data file that
    // cannot be loaded) must not flash its frame on the screen.
    const TApplication* application = TApplication::Current();
    const bool ending = application != nullptr && application->IsEnding();
    if ((style & WS_VISIBLE) && !ending) {
        SetWindowManagerHints(*widget, style);
        widget->show();
        widget->activateWindow();
        if (Client != nullptr) {
            Client->WindowShown();
        }
    }
    return true;
}

void TFrameWindow::CreateMenuBar(FrameWidget& widget) {
    if (MenuName.empty()) {
        return;
    }
    const TMenuTemplate* menuTemplate = FindMenuTemplate(MenuName);
    if (menuTemplate == nullptr) {
        // Not fatal: the frame still opens, without a bar, and GetMenu returns null.
        std::fprintf(stderr, "wardlock: no menu named %s\n", MenuName.c_str());
        return;
    }
    widget.setMenuBar(new FrameMenuBar(&widget));
    // The dialogs' 8-point font, whatever the desktop's menus use.
    widget.menuBar()->setFont(DialogFont(nullptr, MenuFontPoints));
    Menu = std::make_unique<TMenu>();
    BuildMenuBar(*Menu, *menuTemplate, *widget.menuBar(),
                 [this](int command) { Command(command); });
    OpenMenuOnF10(widget);
}

bool TFrameWindow::CreateClient(FrameWidget& widget) {
    if (auto* dialog = dynamic_cast<TDialog*>(Client)) {
        if (!dialog->CreateWindow(&widget)) {
            return false;
        }
        widget.setCentralWidget(dialog->GetHandle());
    } else {
        // A client that is no dialog, or none at all, gets an empty widget, so ShrunkToClient has
        // a central widget to measure.
        widget.setCentralWidget(new QWidget(&widget));
    }
    return true;
}

void TFrameWindow::Destroy() {
    if (Closed) {
        return;
    }
    // Set first, so a call that comes back here through hide or FrameClosed returns at once.
    Closed = true;
    if (GetHandle() != nullptr) {
        GetHandle()->hide();
    }
    if (TApplication* application = TApplication::Current()) {
        application->FrameClosed(this);
    }
}

void TFrameWindow::EvClose() {
    if (!Closed && MayClose()) {
        Destroy();
    }
}

void TFrameWindow::Command(int id) {
    // True means the client handled the ID; otherwise it falls to the frame's own table.
    if (Client != nullptr && Client->DispatchCommand(id, BN_CLICKED)) {
        return;
    }
    DispatchCommand(id, BN_CLICKED);
}
