/*
 * Runs the uninstaller from its parsed command line: it shows the usage text, lets the finishing
 * copy complete its removal, or asks, removes the installation and reports the outcome. Session
 * carries the quiet flag, language mode and text module, so every message box goes through Ask and
 * vanishes on a quiet run. Most endings pass through End, which writes one install-log line and
 * returns the exit code paired with that RunEnd.
 */
#include "uninstaller/program.h"

#include <windows.h>

#include "fw/console.h"
#include "fw/fw.h"
#include "install/install_log.h"
#include "ui/catalogue.h"
#include "uninstaller/options.h"
#include "uninstaller/removal.h"
#include "uninstaller/self_removal.h"
#include "uninstaller/texts.h"

namespace {

// How a run ended: one line in the install log.
enum class RunEnd { kRemoved, kNothingToRemove, kFailed, kBadCommandLine, kDeclined };

// Pairs each RunEnd with its exit code and a printf-style log line that prints that code; kRemoved
// and kNothingToRemove share code 0.
struct RunEndLine {
  RunEnd end;
  int code;
  const char* format;
};
const RunEndLine kRunEnds[] = {
    {RunEnd::kRemoved, kExitRemoved, "**** Uninstall=%d removed\r\n"},
    {RunEnd::kNothingToRemove, kExitRemoved, "**** Uninstall=%d nothing to remove\r\n"},
    {RunEnd::kFailed, kExitRemovalFailed, "**** Uninstall=%d some steps failed\r\n"},
    {RunEnd::kBadCommandLine, kExitUninstallBadLine, "**** Uninstall=%d bad command line\r\n"},
    {RunEnd::kDeclined, kExitDeclined, "**** Uninstall=%d declined\r\n"},
};

// Looks end up in kRunEnds and logs its line; an end absent from the table returns
// kExitRemovalFailed without writing to the log.
int End(RunEnd end) {
  for (const RunEndLine& line : kRunEnds) {
    if (line.end != end) continue;
    WriteInstallLog(line.format, line.code);
    return line.code;
  }
  return kExitRemovalFailed;
}

struct Session {
  bool quiet;
  int languageMode;
  HMODULE texts;  // the program itself: it holds the mode-1 texts of the catalogue

  std::wstring Caption() const { return GetText(languageMode, texts, TextKey::TextUninstallShortcut); }
  // A quiet run shows nothing and answers IDOK, which is not IDYES, so the confirmation in
  // Uninstall must test quiet itself or every quiet run would count as declined.
  int Ask(const std::wstring& text, UINT style) const {
    return quiet ? IDOK : MessageBoxW(nullptr, text.c_str(), Caption().c_str(), style | MB_SETFOREGROUND);
  }
};

int ShowUsage(const Session& session, const UninstallOptions& options) {
  fw::ShowText(UninstallUsageMessage(options), session.Caption().c_str(),
               options.ok ? MB_ICONINFORMATION : MB_ICONERROR, !session.quiet);
  // Help returns 0; a bad line is logged only on a quiet run, while an interactive one returns
  // code 2 with no log line.
  if (options.ok) return kExitRemoved;
  return session.quiet ? End(RunEnd::kBadCommandLine) : kExitUninstallBadLine;
}

int Uninstall(const Session& session) {
  const RemovalPlaces places = PlacesOfThisRun(session.texts);
  UninstallRecord record;
  if (!ReadUninstallRecord(places, record)) {
    session.Ask(GetUninstallText(session.languageMode, UninstallText::TextNothingToRemove), MB_OK | MB_ICONINFORMATION);
    return End(RunEnd::kNothingToRemove);
  }
  const std::wstring displayName =
      StartMenuFolderName(session.languageMode, session.texts, record.szModelName);
  if (!session.quiet &&
      session.Ask(GetUninstallText(session.languageMode, UninstallText::TextConfirm, displayName.c_str()),
                  MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
    return End(RunEnd::kDeclined);

  WriteInstallLog("**** Uninstall Model=%s\r\n", fw::ToAnsi(record.szModelName).c_str());
  RemovalResult result = RemoveInstallation(record, places);
  // When the removal reports the installation folder, a finishing copy has to be started; failing
  // to start it counts as one more failed step.
  if (result.installationFolder && !StartFinishingCopy(places)) ++result.failed;

  if (result.failed > 0) {
    const std::wstring log = fw::ToWide(InstallLogPath());
    session.Ask(GetUninstallText(session.languageMode, UninstallText::TextIncomplete, log.c_str()),
                MB_OK | MB_ICONWARNING);
    return End(RunEnd::kFailed);
  }
  // No step failed, yet nothing was removed: this is reported as nothing to remove and still exits
  // with 0.
  if (result.removed == 0) {
    session.Ask(GetUninstallText(session.languageMode, UninstallText::TextNothingToRemove), MB_OK | MB_ICONINFORMATION);
    return End(RunEnd::kNothingToRemove);
  }
  session.Ask(GetUninstallText(session.languageMode, UninstallText::TextRemoved), MB_OK | MB_ICONINFORMATION);
  return End(RunEnd::kRemoved);
}

}  // namespace

// Limits DLL searches to System32, and only when kernel32 exports SetDefaultDllDirectories;
// wWinMain calls this before anything else.
void LoadLibrariesFromSystemOnly() {
  // Windows 7 has it only with an update; without, the search order stays as it is.
  using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
  const auto setDirectories = reinterpret_cast<SetDefaultDllDirectoriesFn>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories")));
  if (setDirectories) setDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

int RunUninstaller(const std::vector<std::wstring>& args) {
  const UninstallOptions options = ParseUninstallOptions(args);
  const Session session{options.quiet, LanguageModeFor(GetUserDefaultUILanguage()), GetModuleHandleW(nullptr)};
  if (!options.ok || options.help) return ShowUsage(session, options);
  if (options.finishing) {
    // The original process's handle arrives as the decimal value from the command line and is cast
    // back to a HANDLE; only a code of 2 from FinishRemoval is logged.
    const int code = FinishRemoval(reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(options.originalProcess)),
                                   options.folder);
    return code == kExitUninstallBadLine ? End(RunEnd::kBadCommandLine) : code;
  }
  return Uninstall(session);
}
