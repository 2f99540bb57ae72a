// Composition of the wizard's client area from its state.
#pragma once

#include <windows.h>

#include "ui/wizard_view.h"

// Draws the whole wizard (base colour, background, title bar, the current page and its
// buttons) into dc for a client area of width x height. Changes nothing.
void PaintWizard(HDC dc, int width, int height, const WizardView& view);
