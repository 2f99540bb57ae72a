// Composition of the wizard's client area from its state.
#pragma once

#include <windows.h>

#include "ui/wizard_view.h"

// Draws the whole wizard (base colour, background, title bar, the current page and its
// buttons) into dc for a client area of width x height. Changes nothing.
void PaintWizard(HDC dc, int width, int height, const WizardView& view);

// One paint through an off-screen buffer compatible with target: what shows in area (a
// region in client coordinates; null: the whole client) is composed in the buffer and
// copied to target. Inside area the pixels equal those of a whole PaintWizard; what
// cannot show there is not drawn.
void PaintWizardArea(HDC target, int width, int height, const WizardView& view, HRGN area);

// Paints the first page once into memory, for a client of width x height in the
// screen's format: the skin images it shows are decoded, the fonts made and the
// background composed before the window's first paint needs them.
void PrepareWizardPainting(int width, int height, int languageMode);
