// What the painter reads of the wizard: its page, the painted buttons' states, the
// progress, the result, the language, and the rows of the model list.
#pragma once

#include <windows.h>

#include "ui/layout.h"

// ButtonState
constexpr int kButtonNormal = 0;
constexpr int kButtonHover = 1;
constexpr int kButtonPressed = 2;

// WizardPage
constexpr int kPageWelcome = 0;
constexpr int kPageModels = 1;
constexpr int kPageProgress = 2;
constexpr int kPageResult = 3;

// A detected printer's model name (32 bytes) and a terminator.
constexpr int kRowNameSize = 33;

// One detected printer as the model list shows it.
struct WizardRow {
  char szModelName[kRowNameSize];  // terminated
  bool bSelected;
  bool bInstalled;       // a queue of the model's name exists
};

struct WizardView {
  int nPage = kPageWelcome;
  int nMinimizeState = kButtonNormal;
  int nCloseState = kButtonNormal;
  int nNextState = kButtonNormal;
  int nRefreshState = kButtonNormal;
  int nFinishState = kButtonNormal;
  int nProgress = 0;
  bool bInstallSucceeded = false;  // the result button's caption and colour
  int nLanguageMode = 2;
  HMODULE hLangDll = nullptr;
  int nRows = 0;  // rows of the model list, in detection order
  WizardRow rows[layout::kMaxRows] = {};
};
