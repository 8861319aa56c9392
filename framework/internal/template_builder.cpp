/*
 * Turns a dialog template into Qt widgets. BuildDialog settles the font first, since the units
 * that scale the coordinates come from its metrics, then makes, places and configures a widget for
 * each control. MakeControl picks the maker by class, and the makers read the style bits. The
 * widgets vector stays parallel to the template's Controls, null entries included, so that
 * NameByLabels can pair the two by index.
 */
#include "internal/template_builder.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <algorithm>
#include <vector>

#include "internal/control_widgets.h"
#include "internal/dialog_widget.h"
#include "internal/qt_application.h"
#include "internal/secret_edit.h"
#include "internal/text_1252.h"
#include "window_constants.h"

namespace {

// The old system's icon size.
constexpr int IconSize = 32;

// The height rounded down to whole rows, frame included, as a list box
// without LBS_NOINTEGRALHEIGHT has it: no half row at the bottom.
int WholeRowsHeight(ListWidget& list, int height) {
    // An empty list has no row to measure, so one is added for the moment. The clear takes out
    // everything, so this must run before the list gets its real items.
    list.addItem(QStringLiteral("X"));
    const int row = std::max(1, list.sizeHintForRow(0));
    list.clear();
    const int frame = 2 * list.frameWidth();
    // With rows of 16 pixels and a frame of 1 on each side, a height of 100 gives (100 - 2) / 16 =
    // 6 rows, so 98 pixels. A height too small for one row still gets one, and the result is then
    // larger than asked.
    const int rows = std::max(1, (height - frame) / row);
    return rows * row + frame;
}

QWidget* MakeButton(DialogWidget& dialog, const TControlTemplate& control) {
    auto* button = new QPushButton(FromWindows1252(control.Text), &dialog);
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::StrongFocus);
    // The lambda holds the id by value, so it does not depend on the template after this call.
    const int id = control.Id;
    QObject::connect(button, &QPushButton::clicked, &dialog,
                     [&dialog, id] { dialog.Notify(id, BN_CLICKED); });
    // The low four bits are one number, not flags, so they are compared as a whole.
    if ((control.Style & 0x0F) == BS_DEFPUSHBUTTON) {
        button->setDefault(true);
        dialog.SetTemplateDefault(button);
    }
    return button;
}

QWidget* MakeSecretEdit(DialogWidget& dialog, const TControlTemplate& control);

QWidget* MakeEdit(DialogWidget& dialog, const TControlTemplate& control) {
    if (control.Style & ES_MULTILINE) {
        auto* edit = new NotesEdit(&dialog, (control.Style & ES_WANTRETURN) != 0);
        // Without WS_VSCROLL it scrolls with the caret alone (ES_AUTOVSCROLL).
        edit->setVerticalScrollBarPolicy((control.Style & WS_VSCROLL) ? Qt::ScrollBarAlwaysOn
                                                                      : Qt::ScrollBarAlwaysOff);
        edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Each CR LF pair becomes a single newline here, so "a\r\nb" enters the edit as three
        // characters.
        edit->setPlainText(FromWindows1252Lines(control.Text));
        return edit;
    }
    if (control.Style & ES_PASSWORD) {
        return MakeSecretEdit(dialog, control);
    }
    auto* edit = new LineEdit(&dialog);
    edit->setText(FromWindows1252(control.Text));
    return edit;
}

// Reached both for an Edit with ES_PASSWORD and for the SecretEdit class, which may lack that bit
// and then is not in password style.
QWidget* MakeSecretEdit(DialogWidget& dialog, const TControlTemplate& control) {
    auto* edit = new SecretEdit(&dialog, (control.Style & ES_PASSWORD) != 0);
    // The bytes go in directly; FromWindows1252 would leave the whole text in a QString.
    edit->SetText(control.Text);
    return edit;
}

QWidget* MakeStatic(DialogWidget& dialog, const TControlTemplate& control) {
    auto* label = new QLabel(&dialog);
    // For an icon, Text says which icon to load and is not a caption.
    if ((control.Style & 0x0F) == SS_ICON) {
        label->setPixmap(IconPixmap(control.Text, IconSize));
        return label;
    }
    // Left to itself, QLabel guesses the format and would render text that looks like HTML as
    // markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(FromWindows1252(control.Text));
    const unsigned align = control.Style & 0x0F;
    label->setWordWrap(align != SS_LEFTNOWORDWRAP);
    Qt::Alignment horizontal = Qt::AlignLeft;
    if (align == SS_CENTER) {
        horizontal = Qt::AlignHCenter;
    } else if (align == SS_RIGHT) {
        horizontal = Qt::AlignRight;
    }
    label->setAlignment(horizontal | Qt::AlignTop);
    return label;
}

QWidget* MakeControl(DialogWidget& dialog, const TControlTemplate& control) {
    switch (control.Class) {
    case TControlClass::Button:
        return MakeButton(dialog, control);
    case TControlClass::Edit:
        return MakeEdit(dialog, control);
    case TControlClass::SecretEdit:
        return MakeSecretEdit(dialog, control);
    case TControlClass::ListBox: {
        auto* list = new ListWidget(&dialog, (control.Style & LBS_NOTIFY) != 0);
        // The bars that the style asks for, and only those.
        list->setVerticalScrollBarPolicy((control.Style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded
                                                                      : Qt::ScrollBarAlwaysOff);
        list->setHorizontalScrollBarPolicy((control.Style & WS_HSCROLL) ? Qt::ScrollBarAsNeeded
                                                                        : Qt::ScrollBarAlwaysOff);
        return list;
    }
    case TControlClass::Static:
        return MakeStatic(dialog, control);
    }
    // Reached only by a class value outside the enum; BuildDialog keeps the null as a placeholder.
    return nullptr;
}

bool IsLabel(const TControlTemplate& control) {
    return control.Class == TControlClass::Static && (control.Style & 0x0F) != SS_ICON &&
           control.Text != nullptr && control.Text[0] != '\0';
}

bool IsNamedByLabel(const TControlTemplate& control) {
    return control.Class == TControlClass::Edit || control.Class == TControlClass::SecretEdit ||
           control.Class == TControlClass::ListBox;
}

// The static text that stands before a control on its row, or nullptr.
const TControlTemplate* LabelOf(const TDialogTemplate& dialogTemplate,
                                const TControlTemplate& control) {
    const TControlTemplate* label = nullptr;
    for (const TControlTemplate& candidate : dialogTemplate.Controls) {
        // The two vertical ranges must overlap: a label from 12 to 20 and an edit from 10 to 22
        // share a row, while ranges that only touch do not.
        const bool sameRow =
            candidate.Y < control.Y + control.Cy && control.Y < candidate.Y + candidate.Cy;
        // One unit of overlap is allowed: a label that ends at 51 still stands before an edit at
        // 50.
        const bool before = candidate.X + candidate.Cx <= control.X + 1;
        // Of several candidates the one with the largest X wins, and on a tie the earlier in the
        // template.
        if (IsLabel(candidate) && sameRow && before &&
            (label == nullptr || candidate.X > label->X)) {
            label = &candidate;
        }
    }
    return label;
}

// Edits and lists are named for a screen reader by their labels, as the
// user reads them; a list without one by the window that holds it.
void NameByLabels(DialogWidget& dialog, const TDialogTemplate& dialogTemplate,
                  const std::vector<QWidget*>& widgets) {
    for (std::size_t i = 0; i < widgets.size(); ++i) {
        const TControlTemplate& control = dialogTemplate.Controls[i];
        if (widgets[i] == nullptr || !IsNamedByLabel(control)) {
            continue;
        }
        if (const TControlTemplate* label = LabelOf(dialogTemplate, control)) {
            QString name = FromWindows1252(label->Text);
            // The ampersand marks a mnemonic and is not part of the spoken name: "&Name:" becomes
            // "Name:".
            name.remove(QLatin1Char('&'));
            widgets[i]->setAccessibleName(name);
        } else if (control.Class == TControlClass::ListBox && !dialog.isWindow()) {
            // The title is copied as it stands now; a later change of it does not reach the list's
            // name.
            widgets[i]->setAccessibleName(dialog.window()->windowTitle());
        }
    }
}

} // namespace

TDialogBaseUnits BaseUnitsOf(const QFont& font) {
    const QFontMetrics metrics(font);
    const int alphabet = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return {AverageCharWidth(alphabet), metrics.height()};
}

void BuildDialog(DialogWidget& dialog, const TDialogTemplate& dialogTemplate) {
    // The font must be set before the controls are made: they inherit it, and WholeRowsHeight
    // measures its row with it.
    const QFont font = DialogFont(dialogTemplate.FontName, dialogTemplate.FontPoints);
    dialog.setFont(font);
    const TDialogBaseUnits units = BaseUnitsOf(font);
    const TPixelRect client =
        DialogUnitsToPixels(units, 0, 0, dialogTemplate.Cx, dialogTemplate.Cy);
    dialog.setFixedSize(client.Width, client.Height);
    if (dialogTemplate.Caption != nullptr) {
        dialog.setWindowTitle(FromWindows1252(dialogTemplate.Caption));
    }

    QWidget* previousTabStop = nullptr;
    std::vector<QWidget*> widgets;
    for (const TControlTemplate& control : dialogTemplate.Controls) {
        QWidget* widget = MakeControl(dialog, control);
        // Pushed before the null test, or later widgets would be paired with the wrong template
        // entries.
        widgets.push_back(widget);
        if (widget == nullptr) {
            continue;
        }
        SetControlId(widget, control.Id);
        const TPixelRect rect =
            DialogUnitsToPixels(units, control.X, control.Y, control.Cx, control.Cy);
        if (control.Class == TControlClass::Static && (control.Style & 0x0F) == SS_ICON) {
            // Only the position scales with the font; the size stays in pixels to match the
            // pixmap.
            widget->setGeometry(rect.X, rect.Y, IconSize, IconSize);
        } else if (control.Class == TControlClass::ListBox &&
                   (control.Style & LBS_NOINTEGRALHEIGHT) == 0) {
            widget->setGeometry(rect.X, rect.Y, rect.Width,
                                WholeRowsHeight(*static_cast<ListWidget*>(widget), rect.Height));
        } else {
            widget->setGeometry(rect.X, rect.Y, rect.Width, rect.Height);
        }
        widget->setEnabled((control.Style & WS_DISABLED) == 0);
        // A control hidden here explicitly stays hidden when the dialog is shown, while the others
        // appear with it.
        widget->setVisible((control.Style & WS_VISIBLE) != 0);
        if (control.Class == TControlClass::Static) {
            widget->setFocusPolicy(Qt::NoFocus);
        } else if (control.Style & WS_TABSTOP) {
            widget->setFocusPolicy(Qt::StrongFocus);
            if (previousTabStop != nullptr) {
                // Links each tab stop to the one before it, skipping controls between them that
                // are none.
                QWidget::setTabOrder(previousTabStop, widget);
            }
            previousTabStop = widget;
        } else {
            // A click can still focus the control, but Tab passes it by. This also replaces the
            // policy that MakeButton set.
            widget->setFocusPolicy(Qt::ClickFocus);
        }
    }
    NameByLabels(dialog, dialogTemplate, widgets);
}
