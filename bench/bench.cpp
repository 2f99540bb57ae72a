// The installer's speed, measured in one process under the conditions the program
// meets: extraction against its floor, the start-up steps before the window, a
// repaint of every page, and a whole installation against the spooler. Prints a table
// with each measure's median, its goal and the ratio to the goal, and writes the same
// as JSON. Nothing here judges the figures; people read them.
//
//   bench [--reps N] [--warmup N] [--driver-package FILE] [--json FILE] [--work DIR]
#include <windows.h>
#include <winspool.h>
#include <zlib.h>

// GDI+ needs the COM stream declarations first.
#include <objidl.h>

#include <gdiplus.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/installation.h"
#include "app/startup.h"
#include "app/wizard_dlg.h"
#include "detect/installed_queues.h"
#include "detect/usb_detect.h"
#include "install/install_log.h"
#include "install/staging.h"
#include "install/worker.h"
#include "payload/installer_names.h"
#include "payload/model_table.h"
#include "payload/package.h"
#include "tools/usbsim/usb_sim.h"
#include "ui/draw.h"
#include "ui/layout.h"
#include "ui/pages.h"
#include "resource.h"

namespace {

// ---------------------------------------------------------------- timing

double NowMs() {
  static const double perMs = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return static_cast<double>(f.QuadPart) / 1000.0;
  }();
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return static_cast<double>(t.QuadPart) / perMs;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Settings {
  int reps = 9;
  int warmup = 2;
  std::string driverPackage;  // a generated package of driver-like files; none: not measured
  std::string json = "bench.json";
  std::string work;           // scratch folder; the user's temporary folder by default
  std::string only;           // one part: startup, paint, extraction, installation, queues
  bool Runs(const char* part) const { return only.empty() || only == part; }
};

// One line of the table. A goal of 0 means the measure has none and is shown for
// its own sake; a ratio measure compares value with its floor.
struct Measure {
  std::string name;
  double medianMs = 0;
  double floorMs = 0;  // ratio measures only
  bool isRatio = false;
  double goal = 0;     // ms, or the ratio to the floor
  std::string note;

  double Value() const { return isRatio ? (floorMs > 0 ? medianMs / floorMs : 0) : medianMs; }
  double ToGoal() const { return goal > 0 ? Value() / goal : 0; }
};

std::vector<Measure> g_measures;

// Runs setup (untimed) and body (timed) warmup + reps times; answers the reps' times.
std::vector<double> Time(const Settings& s, const std::function<void()>& setup, const std::function<void()>& body) {
  std::vector<double> times;
  for (int i = 0; i < s.warmup + s.reps; ++i) {
    if (setup) setup();
    const double start = NowMs();
    body();
    const double t = NowMs() - start;
    if (i >= s.warmup) times.push_back(t);
  }
  return times;
}

void Record(const Measure& m) {
  g_measures.push_back(m);
  std::printf("  %-58s %9.3f ms", m.name.c_str(), m.medianMs);
  if (m.isRatio) std::printf(", floor %9.3f ms", m.floorMs);
  std::printf("\n");
  std::fflush(stdout);
}

void Add(const std::string& name, double medianMs, double goal, const std::string& note = "") {
  Record(Measure{name, medianMs, 0, false, goal, note});
}

void AddRatio(const std::string& name, double medianMs, double floorMs, double goal, const std::string& note) {
  Record(Measure{name, medianMs, floorMs, true, goal, note});
}

// ---------------------------------------------------------------- files

std::string TempFolder() {
  char temp[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, temp);
  return temp;
}

// A fresh, empty folder (its files removed), with no trailing backslash.
std::string EmptyFolder(const std::string& path) {
  CreateDirectoryA(path.c_str(), nullptr);
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA((path + "\\*").c_str(), &fd);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileA((path + "\\" + fd.cFileName).c_str());
    } while (FindNextFileA(h, &fd));
    FindClose(h);
  }
  return path;
}

bool ReadFileBytes(const std::string& path, std::vector<unsigned char>& out) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  std::fseek(f, 0, SEEK_END);
  const long size = std::ftell(f);
  std::fseek(f, 0, SEEK_SET);
  out.resize(size > 0 ? static_cast<size_t>(size) : 0);
  const bool ok = size >= 0 && std::fread(out.data(), 1, out.size(), f) == out.size();
  std::fclose(f);
  return ok;
}

// ---------------------------------------------------------------- extraction

// The floor: each entry inflated by zlib in one call into memory and written with one
// WriteFile. The output buffer is made once, outside the timing.
class Floor {
 public:
  explicit Floor(const std::vector<unsigned char>& package) : package_(package) {
    size_t largest = 0;
    WalkPackage(package.data(), package.size(), [&](const PackageEntry& e) {
      std::vector<unsigned char> bytes;
      InflateToMemory(e.pStream, e.nCompressedSize, SIZE_MAX, bytes);
      largest = std::max(largest, bytes.size());
      entries_ += 1;
      inflatedBytes_ += bytes.size();
    });
    buffer_.resize(largest + 1);
  }

  // fresh: into memory obtained for this run, as the worker's extraction obtains its
  // own; else into the buffer made (and touched) beforehand, which costs nothing here.
  void Extract(const std::string& folder, bool fresh = false) {
    std::unique_ptr<unsigned char[]> own(fresh ? new unsigned char[buffer_.size()] : nullptr);
    unsigned char* const out = fresh ? own.get() : buffer_.data();
    WalkPackage(package_.data(), package_.size(), [&](const PackageEntry& e) {
      z_stream zs{};
      if (inflateInit(&zs) != Z_OK) return;
      zs.next_in = const_cast<Bytef*>(e.pStream);
      zs.avail_in = static_cast<uInt>(e.nCompressedSize);
      zs.next_out = out;
      zs.avail_out = static_cast<uInt>(buffer_.size());
      inflate(&zs, Z_FINISH);
      const DWORD size = static_cast<DWORD>(buffer_.size() - zs.avail_out);
      inflateEnd(&zs);
      const std::string path = folder + "\\" + e.szName;
      HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (file == INVALID_HANDLE_VALUE) return;
      DWORD written = 0;
      WriteFile(file, out, size, &written, nullptr);
      CloseHandle(file);
    });
  }

  int entries() const { return entries_; }
  size_t inflatedBytes() const { return inflatedBytes_; }

 private:
  const std::vector<unsigned char>& package_;
  std::vector<unsigned char> buffer_;
  int entries_ = 0;
  size_t inflatedBytes_ = 0;
};

// The worker's extraction of package against the floor, alternating which runs first.
// A small package takes a few milliseconds: it is run `more` times as often, so that
// the machine's noise does not decide its ratio.
void MeasureExtraction(const Settings& s, const std::string& label, const std::vector<unsigned char>& package,
                       int more = 1) {
  Floor floor(package);
  const std::string workerDir = EmptyFolder(s.work + "\\extract-worker");
  const std::string floorDir = EmptyFolder(s.work + "\\extract-floor");
  InstallRequest request{};
  fw::CopyText(request.szInstallDir, sizeof(request.szInstallDir), workerDir.c_str());
  request.pPackage = package.data();
  request.nPackageSize = package.size();

  std::vector<double> worker, floorTimes, freshFloor;
  for (int i = 0; i < s.warmup + s.reps * more; ++i) {
    const auto runWorker = [&] {
      EmptyFolder(workerDir);
      const double t0 = NowMs();
      ExtractAllFiles(request);
      const double t = NowMs() - t0;
      if (i >= s.warmup) worker.push_back(t);
    };
    const auto runFloor = [&] {
      EmptyFolder(floorDir);
      const double t0 = NowMs();
      floor.Extract(floorDir);
      const double t = NowMs() - t0;
      if (i >= s.warmup) floorTimes.push_back(t);
      EmptyFolder(floorDir);
      const double t1 = NowMs();
      floor.Extract(floorDir, true);
      const double tf = NowMs() - t1;
      if (i >= s.warmup) freshFloor.push_back(tf);
    };
    if (i % 2) {
      runFloor();
      runWorker();
    } else {
      runWorker();
      runFloor();
    }
  }
  // What writing the same files costs through the C library's streams, as the portable
  // package reader writes them, and through WriteFile, as the floor does.
  double viaStdio = 0, viaWriteFile = 0;
  if (floor.inflatedBytes() <= (8u << 20)) {
    std::vector<std::pair<std::string, std::vector<unsigned char>>> files;
    WalkPackage(package.data(), package.size(), [&](const PackageEntry& e) {
      files.emplace_back(e.szName, std::vector<unsigned char>());
      InflateToMemory(e.pStream, e.nCompressedSize, SIZE_MAX, files.back().second);
    });
    viaStdio = Median(Time(s, [&] { EmptyFolder(workerDir); }, [&] {
      for (const auto& f : files) {
        FILE* out = std::fopen((workerDir + "\\" + f.first).c_str(), "wb");
        if (out == nullptr) continue;
        std::setvbuf(out, nullptr, _IONBF, 0);
        std::fwrite(f.second.data(), 1, f.second.size(), out);
        std::fclose(out);
      }
    }));
    viaWriteFile = Median(Time(s, [&] { EmptyFolder(floorDir); }, [&] {
      for (const auto& f : files) {
        HANDLE out = CreateFileA((floorDir + "\\" + f.first).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
        if (out == INVALID_HANDLE_VALUE) continue;
        DWORD written = 0;
        WriteFile(out, f.second.data(), static_cast<DWORD>(f.second.size()), &written, nullptr);
        CloseHandle(out);
      }
    }));
  }
  // The worker's extraction also writes two lines to the install log, each opening and
  // closing it so that the log survives a crash; the floor writes none.
  const double logLines = Median(Time(s, nullptr, [] {
    WriteInstallLog("**** FileCount=%d\r\n", 0);
    WriteInstallLog("**** Retrace Finish\r\n");
  }));
  char note[400];
  int n = std::snprintf(note, sizeof(note),
                        "%d entries, %.1f MB packed, %.1f MB inflated; floor into fresh memory %.3f ms, worker / that "
                        "x%.3f; the worker's two log lines %.3f ms",
                        floor.entries(), package.size() / 1048576.0, floor.inflatedBytes() / 1048576.0,
                        Median(freshFloor), Median(worker) / std::max(Median(freshFloor), 1e-9), logLines);
  if (viaStdio > 0 && n > 0 && static_cast<size_t>(n) < sizeof(note))
    std::snprintf(note + n, sizeof(note) - n, "; its files written through stdio %.3f ms, through WriteFile %.3f ms",
                  viaStdio, viaWriteFile);
  AddRatio("extraction: " + label + " (worker / floor)", Median(worker), Median(floorTimes), 1.1, note);
}

// ---------------------------------------------------------------- start-up steps

void MeasureStartup(const Settings& s) {
  Add("start-up: resource copied into memory", Median(Time(s, nullptr, [] {
        unsigned char* package = nullptr;
        int size = 0;
        LoadPackage(package, size);
        std::free(package);
      })),
      0);
  Add("start-up: language files (resource copy included)", Median(Time(s, nullptr, [] {
        StartupState state;
        PrepareStartup(state, 0x0409);
        std::free(state.pPackage);
      })),
      0);
  HMODULE module = nullptr;
  Add("start-up: model table and language module",
      Median(Time(
          s,
          [&] {
            if (module) FreeLibrary(module);
            module = nullptr;
          },
          [&] { module = LoadModelTableAndLanguageModule(); })),
      0);
  if (module) FreeLibrary(module);
}

// ---------------------------------------------------------------- painting

// A memory DC of the wizard's size in the screen's format, standing in for the
// window's paint DC.
class Canvas {
 public:
  Canvas() : screen_(GetDC(nullptr)), buffer_(screen_, kWizardWidth, kWizardHeight) {}
  ~Canvas() { ReleaseDC(nullptr, screen_); }
  HDC dc() const { return buffer_.dc(); }

 private:
  HDC screen_;
  draw::OffscreenBuffer buffer_;
};

// One WM_PAINT's work without BeginPaint: the window's view, the off-screen buffer,
// the whole composition and the copy out.
// area: what was invalidated (null: the whole client).
void Repaint(const Canvas& canvas, const CBrevikPrinterSetupDlg& dlg, HRGN area = nullptr) {
  PaintWizardArea(canvas.dc(), kWizardWidth, kWizardHeight, dlg.View(), area);
  GdiFlush();
}

// A region of the rectangles the window invalidates together.
class Area {
 public:
  explicit Area(std::initializer_list<RECT> rects) : region_(CreateRectRgn(0, 0, 0, 0)) {
    for (const RECT& r : rects) {
      HRGN part = CreateRectRgnIndirect(&r);
      CombineRgn(region_, region_, part, RGN_OR);
      DeleteObject(part);
    }
  }
  ~Area() { DeleteObject(region_); }
  HRGN get() const { return region_; }

 private:
  HRGN region_;
};

// What a progress tick invalidates, and what a mouse move does.
Area ProgressTickArea() { return Area{layout::ProgressInvalidRect()}; }
Area HoverArea() {
  return Area{layout::FinishRect(), layout::MinimizeRect(kWizardWidth, kWizardHeight),
              layout::CloseRect(kWizardWidth, kWizardHeight), layout::NextRect(kWizardWidth, kWizardHeight),
              layout::RefreshRect(kWizardWidth, kWizardHeight)};
}

// Names of the model list's rows: the shipped table's models, then made-up ones.
void FillDetectedRows(int rows) {
  std::memset(DetectedPrinterList, 0, sizeof(DetectedPrinterList));
  int n = 0;
  for (int row = 1; row < kModelTableSize && n < rows; ++row)
    if (ModelTable[row].ModelName[0] != '\0')
      fw::CopyText(DetectedPrinterList[n++].szModelName, sizeof(DetectedPrinterList[0].szModelName),
                   ModelTable[row].ModelName);
  for (int i = 1; n < rows; ++i)
    std::snprintf(DetectedPrinterList[n++].szModelName, sizeof(DetectedPrinterList[0].szModelName), "LP-%03d", i);
  if (rows > 0) DetectedPrinterList[0].nSelected = 1;
}

struct PaintCase {
  const char* label;
  int page;
  int rows;
  int progress;
  double goal;
};

// Whole repaints (after a change of page); the progress page's goal is that of its
// tick, measured apart.
const PaintCase kPaintCases[] = {
    {"welcome", kPageWelcome, 1, 0, 0},
    {"models, 1 row", kPageModels, 1, 0, 0},
    {"models, 31 rows", kPageModels, 31, 0, 16},
    {"progress 0", kPageProgress, 1, 0, 0},
    {"progress 50", kPageProgress, 1, 50, 0},
    {"progress 100", kPageProgress, 1, 100, 0},
    {"result", kPageResult, 1, 100, 0},
};
constexpr double kProgressTickGoalMs = 2.5;
constexpr int kModelsCase = 2;
constexpr int kProgressCases[] = {3, 4, 5};

void Prepare(CBrevikPrinterSetupDlg& dlg, int mode, HMODULE langDll, const PaintCase& c) {
  dlg.m_nLanguageMode = mode;
  dlg.m_hLangDll = langDll;
  dlg.m_nPage = c.page;
  dlg.m_nProgress = c.progress;
  dlg.m_nInstallResult.store(c.page == kPageResult ? kInstallSucceeded : kInstallPending);
}

std::string PaintName(const PaintCase& c, int mode, const char* queues) {
  char name[128];
  std::snprintf(name, sizeof(name), "repaint: %s, mode %d%s", c.label, mode, queues);
  return name;
}

// Every page in modes 0 and 2 with no print queue registered; a repaint of the model
// page here lists the queues afresh (as after a change), so its marks are paid for.
void MeasurePaints(const Settings& s, HMODULE langDll) {
  Canvas canvas;
  for (int mode : {0, 2}) {
    for (const PaintCase& c : kPaintCases) {
      FillDetectedRows(c.rows);
      std::unique_ptr<CBrevikPrinterSetupDlg> dlg;
      const double ms = Median(Time(
          s,
          [&] {
            dlg.reset(new CBrevikPrinterSetupDlg);
            Prepare(*dlg, mode, langDll, c);
          },
          [&] { Repaint(canvas, *dlg); }));
      Add(PaintName(c, mode, c.page == kPageModels ? ", 0 queues" : ", whole client"), ms, c.goal);
    }
    // The 50 ms timer's work: the progress area invalidated and repainted.
    const Area tick = ProgressTickArea();
    for (int index : kProgressCases) {
      const PaintCase& c = kPaintCases[index];
      CBrevikPrinterSetupDlg dlg;
      Prepare(dlg, mode, langDll, c);
      Add(PaintName(c, mode, ", tick"), Median(Time(s, nullptr, [&] { Repaint(canvas, dlg, tick.get()); })),
          kProgressTickGoalMs);
    }
  }
}

// The model page with 31 rows while many queues exist: once with the marks fresh
// (the queues listed and the matching ones opened) and once as a hover repaint,
// which the window answers from its kept marks.
void MeasureModelPageWithQueues(const Settings& s, HMODULE langDll, int queues) {
  Canvas canvas;
  const PaintCase& c = kPaintCases[kModelsCase];
  const Area hover = HoverArea();
  char suffix[64];
  for (int mode : {0, 2}) {
    FillDetectedRows(c.rows);
    std::unique_ptr<CBrevikPrinterSetupDlg> dlg;
    std::snprintf(suffix, sizeof(suffix), ", %d queues, marks fresh", queues);
    Add(PaintName(c, mode, suffix), Median(Time(
                                        s,
                                        [&] {
                                          dlg.reset(new CBrevikPrinterSetupDlg);
                                          Prepare(*dlg, mode, langDll, c);
                                        },
                                        [&] { Repaint(canvas, *dlg); })),
        c.goal);
    std::snprintf(suffix, sizeof(suffix), ", %d queues, hover", queues);
    Repaint(canvas, *dlg);
    Add(PaintName(c, mode, suffix), Median(Time(s, nullptr, [&] { Repaint(canvas, *dlg, hover.get()); })),
        c.goal);
  }
  // What the marks alone cost: the window's view with its queues listed afresh.
  std::unique_ptr<CBrevikPrinterSetupDlg> dlg;
  std::snprintf(suffix, sizeof(suffix), "installed marks of 31 rows, %d queues, fresh", queues);
  Add(suffix, Median(Time(
                  s,
                  [&] {
                    dlg.reset(new CBrevikPrinterSetupDlg);
                    Prepare(*dlg, 2, langDll, c);
                  },
                  [&] { dlg->View(); })),
      0);
}

// What the platform's calls cost that a paint is made of, each on its own: the part of
// a repaint no painter can save.
void MeasurePrimitives(const Settings& s) {
  namespace gp = Gdiplus::DllExports;
  Canvas canvas;
  const HDC dc = canvas.dc();
  const auto add = [&](const char* name, const std::function<void()>& body) {
    Add(std::string("call: ") + name, Median(Time(s, nullptr, [&] {
          body();
          GdiFlush();
        })),
        0);
  };
  add("off-screen buffer made and copied out", [&] {
    draw::OffscreenBuffer buffer(dc, kWizardWidth, kWizardHeight);
    buffer.CopyTo(dc);
  });
  add("solid fill of the client (ExtTextOut)",
      [&] { draw::FillSolid(dc, {0, 0, kWizardWidth, kWizardHeight}, draw::kWindowBase); });
  add("progress gradient (GradientFill)",
      [&] { draw::HorizontalGradient(dc, 54, 307, draw::kGradientStart, 254, 319, draw::kGradientEnd); });
  add("Graphics on the DC, made and deleted", [&] {
    Gdiplus::GpGraphics* g = nullptr;
    gp::GdipCreateFromHDC(dc, &g);
    gp::GdipDeleteGraphics(g);
  });
  add("font family by name, made and deleted", [&] {
    Gdiplus::GpFontFamily* family = nullptr;
    gp::GdipCreateFontFamilyFromName(draw::FontFamilyName(2), nullptr, &family);
    gp::GdipDeleteFontFamily(family);
  });
  Gdiplus::GpFontFamily* family = nullptr;
  gp::GdipCreateFontFamilyFromName(draw::FontFamilyName(2), nullptr, &family);
  add("font (9 pt bold), made and deleted", [&] {
    Gdiplus::GpFont* font = nullptr;
    gp::GdipCreateFont(family, 9, 1, Gdiplus::UnitPoint, &font);
    gp::GdipDeleteFont(font);
  });
  {
    draw::TextPainter painter(dc, 2, draw::Align::Near);
    painter.Draw(L"x", draw::FontRole::Body, 0, 0, 10, 10, draw::Align::Near, draw::kTextWhite);
    add("one text line drawn (GdipDrawString)", [&] {
      painter.Draw(L"Welcome to the printer driver installation", draw::FontRole::Body, 32, 95, 500, 20,
                   draw::Align::Near, draw::kTextWhite);
    });
  }
  add("background image drawn, 520x334 into 520x333",
      [&] { draw::DrawPngResource(dc, IDB_BACKGROUND, 0, 0, kWizardWidth, 333); });
  add("button image drawn at its size (90x24)", [&] { draw::DrawPngResource(dc, IDB_NEXT_NORMAL, 413, 350, 503, 374); });
  add("product picture drawn at its size (189x189)",
      [&] { draw::DrawPngResource(dc, IDB_PRODUCT_LARGE, 276, 30, 465, 219); });
  gp::GdipDeleteFontFamily(family);
}

// The spooler calls behind the installed marks, with the queues that exist now.
void MeasureQueueCalls(const Settings& s, int queues) {
  const QueueCalls calls = SystemQueueCalls();
  char name[96];
  std::snprintf(name, sizeof(name), "call: queue names listed (EnumPrintersW level 4), %d queues", queues);
  Add(name, Median(Time(s, nullptr, [&] { ListQueueNames(calls); })), 0);
  std::snprintf(name, sizeof(name), "call: queue names listed (EnumPrintersW level 2), %d queues", queues);
  Add(name, Median(Time(s, nullptr, [&] {
        DWORD needed = 0, count = 0;
        EnumPrintersW(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 2, nullptr, 0, &needed, &count);
        std::vector<BYTE> buffer(needed + 4);
        EnumPrintersW(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 2, buffer.data(), needed, &needed,
                      &count);
      })),
      0);
  if (queues == 0) return;
  Add("call: one queue opened with full access and closed", Median(Time(s, nullptr, [&] {
        wchar_t queue[] = L"TL420";
        PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
        HANDLE h = nullptr;
        if (OpenPrinterW(queue, &h, &defaults)) ClosePrinter(h);
      })),
      0);
}

void MeasureFirstPaint(HMODULE langDll) {
  Canvas canvas;
  CBrevikPrinterSetupDlg dlg;
  Prepare(dlg, 2, langDll, kPaintCases[0]);
  const double t0 = NowMs();
  Repaint(canvas, dlg);
  Add("first repaint of the welcome page (cold, once)", NowMs() - t0, 0);
}

// ---------------------------------------------------------------- installation

struct NoQuestions : InstallObserver {
  void OnInstallResult(int) override {}
  bool ChoosePort(char (&)[kInstallTextSize]) override { return false; }
};

void RemoveQueues() {
  for (std::wstring name : ListQueueNames(SystemQueueCalls())) {
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE h = nullptr;
    if (!OpenPrinterW(&name[0], &h, &defaults)) continue;
    DeletePrinter(h);
    ClosePrinter(h);
  }
}

// A whole installation of the plugged printer's model by the worker, as the wizard
// starts it (on a thread of its own), against the prefix's spooler. Each run starts
// without queues, so each makes the same queue.
bool MeasureInstallation(const Settings& s) {
  const char* model = "TL420";
  std::vector<double> times;
  int failures = 0;
  for (int i = 0; i < s.warmup + s.reps; ++i) {
    RemoveQueues();
    std::memset(&InstallerNames, 0, sizeof(InstallerNames));
    StartupState startup;
    PrepareStartup(startup, 0x0409);
    const HMODULE langDll = LoadModelTableAndLanguageModule();
    char paths[kDevicePathListSize] = {};
    DetectUsbPrinters(paths);
    const int row = FindModelRow(model, false);
    if (row > 0) ResolveUsbPort(ModelTable[row].VidPid, ModelTable[row].HardwareID);
    char dir[256] = {};
    MakeInstallDir(model, dir);
    CreateDirectoryPath(dir);
    InstallRequest request = MakeInstallRequest(model, row, ChosenPrinter().szDevicePath, dir, startup.nLanguageMode,
                                                langDll, startup.pPackage, startup.nPackageSize);
    NoQuestions observer;
    int result = kInstallPending;
    const double t0 = NowMs();
    std::thread worker([&] { result = InstallPrinter(request, observer); });
    worker.join();
    const double t = NowMs() - t0;
    if (result != kInstallSucceeded) ++failures;
    if (i >= s.warmup) times.push_back(t);
    if (langDll) FreeLibrary(langDll);
    std::free(startup.pPackage);
  }
  Add("whole installation by the worker (spooler included)", Median(times), 0,
      failures ? "some installations failed" : "");
  return failures == 0;
}

// Registers queues named "Office NNN" on the installed model's driver until count
// queues exist, the installed model's own among them.
int AddQueues(int count) {
  int have = static_cast<int>(ListQueueNames(SystemQueueCalls()).size());
  for (int i = 1; have < count && i < 10 * count; ++i) {
    wchar_t name[32], port[] = L"FILE:", driver[] = L"TL420 Driver", processor[] = L"WinPrint", type[] = L"RAW";
    swprintf(name, 32, L"Office %03d", i);
    PRINTER_INFO_2W info{};
    info.pPrinterName = name;
    info.pPortName = port;
    info.pDriverName = driver;
    info.pPrintProcessor = processor;
    info.pDatatype = type;
    HANDLE h = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
    if (h) {
      ClosePrinter(h);
      ++have;
    }
  }
  return have;
}

// ---------------------------------------------------------------- report

std::string JsonText(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

void Report(const Settings& s) {
  std::printf("\n%-60s %11s %11s %9s %8s\n", "measure", "median", "goal", "value", "to goal");
  for (const Measure& m : g_measures) {
    char median[32], goal[32], value[32], ratio[32];
    std::snprintf(median, sizeof(median), "%.3f ms", m.medianMs);
    if (m.isRatio) {
      std::snprintf(goal, sizeof(goal), "x%.2f", m.goal);
      std::snprintf(value, sizeof(value), "x%.3f", m.Value());
    } else {
      if (m.goal > 0)
        std::snprintf(goal, sizeof(goal), "%.1f ms", m.goal);
      else
        std::snprintf(goal, sizeof(goal), "-");
      std::snprintf(value, sizeof(value), "-");
    }
    if (m.goal > 0)
      std::snprintf(ratio, sizeof(ratio), "%.2f%s", m.ToGoal(), m.ToGoal() > 1 ? " !" : "");
    else
      std::snprintf(ratio, sizeof(ratio), "-");
    std::printf("%-60s %11s %11s %9s %8s\n", m.name.c_str(), median, goal, value, ratio);
    if (m.isRatio) std::printf("%-60s %11.3f ms (%s)\n", "    floor", m.floorMs, m.note.c_str());
    else if (!m.note.empty()) std::printf("    %s\n", m.note.c_str());
  }

  FILE* f = std::fopen(s.json.c_str(), "w");
  if (f == nullptr) {
    std::fprintf(stderr, "bench: cannot write %s\n", s.json.c_str());
    return;
  }
  std::fprintf(f, "{\n  \"reps\": %d,\n  \"warmup\": %d,\n  \"measures\": [\n", s.reps, s.warmup);
  for (size_t i = 0; i < g_measures.size(); ++i) {
    const Measure& m = g_measures[i];
    std::fprintf(f, "    {\"name\": %s, \"median_ms\": %.4f", JsonText(m.name).c_str(), m.medianMs);
    if (m.isRatio) std::fprintf(f, ", \"floor_ms\": %.4f, \"ratio_to_floor\": %.4f", m.floorMs, m.Value());
    if (m.goal > 0)
      std::fprintf(f, ", \"goal\": %.4f, \"goal_unit\": %s, \"ratio_to_goal\": %.4f", m.goal,
                   m.isRatio ? "\"ratio to floor\"" : "\"ms\"", m.ToGoal());
    else
      std::fprintf(f, ", \"goal\": null");
    if (!m.note.empty()) std::fprintf(f, ", \"note\": %s", JsonText(m.note).c_str());
    std::fprintf(f, "}%s\n", i + 1 < g_measures.size() ? "," : "");
  }
  std::fprintf(f, "  ]\n}\n");
  std::fclose(f);
  std::printf("\nwritten: %s\n", s.json.c_str());
}

bool ParseArgs(int argc, char** argv, Settings& s) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    if (a == "--reps" && hasValue)
      s.reps = std::max(1, std::atoi(argv[++i]));
    else if (a == "--warmup" && hasValue)
      s.warmup = std::max(0, std::atoi(argv[++i]));
    else if (a == "--driver-package" && hasValue)
      s.driverPackage = argv[++i];
    else if (a == "--json" && hasValue)
      s.json = argv[++i];
    else if (a == "--work" && hasValue)
      s.work = argv[++i];
    else if (a == "--only" && hasValue)
      s.only = argv[++i];
    else
      return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Settings s;
  if (!ParseArgs(argc, argv, s)) {
    std::fprintf(stderr, "usage: bench [--reps N] [--warmup N] [--driver-package FILE] [--json FILE] [--work DIR]\n"
                 "             [--only startup|paint|extraction|installation|queues]\n");
    return 2;
  }
  if (s.work.empty()) s.work = TempFolder() + "bench";
  CreateDirectoryA(s.work.c_str(), nullptr);
  SetInstallLogPath((s.work + "\\InstallPrinter.txt").c_str());
  std::printf("bench: %d repetitions after %d warm-up runs\n", s.reps, s.warmup);

  Gdiplus::GdiplusStartupInput gdiplusInput;
  ULONG_PTR token = 0;
  Gdiplus::GdiplusStartup(&token, &gdiplusInput, nullptr);

  if (s.Runs("startup")) MeasureStartup(s);
  // What the wizard has once started: the model table and the language module.
  StartupState startup;
  PrepareStartup(startup, 0x0409);
  const HMODULE langDll = LoadModelTableAndLanguageModule();

  if (s.Runs("paint")) {
    MeasureFirstPaint(langDll);
    MeasurePrimitives(s);
  }

  if (s.Runs("extraction")) {
    std::vector<unsigned char> shipped(startup.pPackage, startup.pPackage + startup.nPackageSize);
    MeasureExtraction(s, "shipped package", shipped, 5);
    if (!s.driverPackage.empty()) {
      std::vector<unsigned char> driver;
      if (ReadFileBytes(s.driverPackage, driver))
        MeasureExtraction(s, "driver package", driver);
      else
        std::fprintf(stderr, "bench: cannot read %s\n", s.driverPackage.c_str());
    }
  }

  RemoveQueues();
  if (s.Runs("paint")) MeasurePaints(s, langDll);
  if (s.Runs("queues")) MeasureQueueCalls(s, 0);

  if (!usbsim::Plug(usbsim::DefaultPrinter())) std::fprintf(stderr, "bench: the simulated printer is not plugged\n");
  bool ok = true;
  if (s.Runs("installation") || s.Runs("paint") || s.Runs("queues")) ok = MeasureInstallation(s);

  if (s.Runs("paint") || s.Runs("queues")) {
    // The installation left its queue; the rest are other printers of the office.
    const int queues = AddQueues(100);
    if (queues < 100) {
      std::fprintf(stderr, "bench: only %d queues could be registered\n", queues);
      ok = false;
    }
    if (s.Runs("paint")) MeasureModelPageWithQueues(s, langDll, queues);
    if (s.Runs("queues")) MeasureQueueCalls(s, queues);
  }

  Report(s);
  return ok ? 0 : 1;
}
