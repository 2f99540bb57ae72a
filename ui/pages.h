// Composition of the wizard's client area from the window object's state.
#pragma once

#include <windows.h>

class CBrevikPrinterSetupDlg;

// Draws the whole wizard (base colour, background, title bar, the current page and its
// buttons) into dc for a client area of width x height. Reads the wizard and
// DetectedPrinterList; changes nothing.
void PaintWizard(HDC dc, int width, int height, const CBrevikPrinterSetupDlg& wizard);
