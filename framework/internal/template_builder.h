#pragma once
// Builds a dialog's controls from its template, turning dialog units into
// pixels from the metrics of the dialog's font.

#include "internal/dialog_units.h"
#include "resource_types.h"

class DialogWidget;
class QFont;

TDialogBaseUnits BaseUnitsOf(const QFont& font);

// Sizes the dialog's client area, sets its font and caption, and creates
// every control in template order, which becomes the tab order.
void BuildDialog(DialogWidget& dialog, const TDialogTemplate& dialogTemplate);
