#include "internal/qt_application.h"

#include <QApplication>
#include <QIcon>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QSvgRenderer>
#include <vector>

#include "resources.h"

namespace {

int QtArgc = 1;
std::vector<char*> QtArgv;
char DefaultProgramName[] = "wardlock";
QApplication* TheApplication = nullptr;
bool ClassicLook = false;
// The program's own icon resource.
constexpr char ProgramIconName[] = "ICON";

// What every look of the program shares: a separator in the menu bar puts
// the popups after it at the bar's right end (Help), in one bar, so the
// arrow keys move along all of them.
class ProgramStyle : public QProxyStyle {
public:
    explicit ProgramStyle(QStyle* base) : QProxyStyle(base) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_DrawMenuBarSeparator) {
            return 1;
        }
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// The classic style with the old password echo (asterisks, shown at once)
// and the default push button in its heavy black frame.
class ClassicStyle : public ProgramStyle {
public:
    ClassicStyle() : ProgramStyle(QStyleFactory::create(QStringLiteral("Windows"))) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_LineEdit_PasswordCharacter) {
            return '*';
        }
        if (hint == SH_LineEdit_PasswordMaskDelay) {
            return 0;
        }
        return ProgramStyle::styleHint(hint, option, widget, returnData);
    }
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
        if (element == CE_PushButtonBevel && button != nullptr &&
            (button->features & QStyleOptionButton::DefaultButton)) {
            // The Windows style frames a default button only when it also
            // makes room for the frame, as for an auto-default one.
            QStyleOptionButton framed(*button);
            framed.features |= QStyleOptionButton::AutoDefaultButton;
            const QRect outer = button->rect.adjusted(0, 0, -1, -1);
            painter->save();
            painter->setPen(button->palette.shadow().color());
            painter->setBrush(Qt::NoBrush);
            for (int inset = 0; inset < DefaultFrameWidth; ++inset) {
                painter->drawRect(outer.adjusted(inset, inset, -inset, -inset));
            }
            painter->restore();
            ProgramStyle::drawControl(element, &framed, painter, widget);
            return;
        }
        if (element == CE_MenuBarEmptyArea) {
            // The Windows style also draws a line there, under the gaps between
            // the titles only; at a scale above 1 it stands one pixel above the
            // line under the whole bar, broken by the titles.
            painter->fillRect(option->rect, option->palette.button());
            return;
        }
        ProgramStyle::drawControl(element, option, painter, widget);
    }
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        if (metric == PM_ButtonDefaultIndicator) {
            return DefaultFrameWidth;
        }
        return ProgramStyle::pixelMetric(metric, option, widget);
    }

private:
    // The heavy frame of the default push button.
    static constexpr int DefaultFrameWidth = 2;
};

QPalette GreyPalette() {
    const QColor face(192, 192, 192);
    QPalette palette;
    palette.setColor(QPalette::Window, face);
    palette.setColor(QPalette::Button, face);
    palette.setColor(QPalette::WindowText, Qt::black);
    palette.setColor(QPalette::ButtonText, Qt::black);
    palette.setColor(QPalette::Text, Qt::black);
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::AlternateBase, QColor(224, 224, 224));
    palette.setColor(QPalette::Light, Qt::white);
    palette.setColor(QPalette::Midlight, QColor(223, 223, 223));
    palette.setColor(QPalette::Mid, QColor(160, 160, 160));
    palette.setColor(QPalette::Dark, QColor(128, 128, 128));
    palette.setColor(QPalette::Shadow, Qt::black);
    palette.setColor(QPalette::Highlight, QColor(0, 0, 128));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::ToolTipBase, QColor(255, 255, 225));
    palette.setColor(QPalette::ToolTipText, Qt::black);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(128, 128, 128));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(128, 128, 128));
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(128, 128, 128));
    palette.setColor(QPalette::Disabled, QPalette::Base, face);
    return palette;
}

} // namespace

void SetQtArguments(int argc, char** argv) {
    if (TheApplication != nullptr || argc <= 0 || argv == nullptr) {
        return;
    }
    QtArgv.assign(argv, argv + argc);
    QtArgv.push_back(nullptr);
    QtArgc = argc;
}

QApplication& EnsureQtApplication() {
    if (TheApplication == nullptr) {
        if (QtArgv.empty()) {
            QtArgv = {DefaultProgramName, nullptr};
            QtArgc = 1;
        }
        // Kept for the whole process: Qt cannot be started twice.
        TheApplication = new QApplication(QtArgc, QtArgv.data());
        QApplication::setApplicationName(QStringLiteral("Wardlock"));
        QApplication::setQuitOnLastWindowClosed(false);
        QApplication::setStyle(new ProgramStyle(nullptr));
        // Every window, dialog and message box carries the program's icon.
        QApplication::setWindowIcon(IconByName(ProgramIconName));
    }
    return *TheApplication;
}

void SetClassicLook(bool on) {
    EnsureQtApplication();
    if (on == ClassicLook) {
        return;
    }
    ClassicLook = on;
    if (on) {
        QApplication::setStyle(new ClassicStyle);
        QApplication::setPalette(GreyPalette());
    } else {
        QApplication::setStyle(new ProgramStyle(QStyleFactory::create(QStringLiteral("Fusion"))));
        QApplication::setPalette(QApplication::style()->standardPalette());
    }
}

QFont DialogFont(const char* /*templateFontName*/, int points) {
    // "MS Sans Serif" and "Helv" were the old system's sans-serif faces.
    QFont font(QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(points > 0 ? points : 8);
    return font;
}

QPixmap IconPixmap(const char* name, int size) {
    const TIconResource* icon = FindIconResource(name != nullptr ? name : "");
    if (icon == nullptr) {
        return {};
    }
    QSvgRenderer renderer(QByteArray(icon->Svg.data(), static_cast<qsizetype>(icon->Svg.size())));
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    return pixmap;
}

QIcon IconByName(const char* name) {
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128}) {
        const QPixmap pixmap = IconPixmap(name, size);
        if (pixmap.isNull()) {
            return {};
        }
        icon.addPixmap(pixmap);
    }
    return icon;
}
