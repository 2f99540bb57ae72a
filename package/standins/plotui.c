/* Stand-in for the printer driver user-interface module. It answers the spooler's
   window-less document-property calls, so that a queue's default paper can be set. */
#include <windows.h>
#include <winspool.h>

/* What the spooler passes when it asks without a property sheet. */
typedef struct {
  WORD cbSize;
  WORD Reserved;
  HANDLE hPrinter;
  LPWSTR pszPrinterName;
  DEVMODEW *pdmIn;
  DEVMODEW *pdmOut;
  DWORD cbOut;
  DWORD fMode;
} DocumentPropertyHeader;

typedef BOOL(WINAPI *GetPrinterFn)(HANDLE, DWORD, LPBYTE, DWORD, LPDWORD);

/* The queue's stored device mode, when it has one. The spooler that calls us has winspool loaded. */
static void ReadStored(HANDLE printer, DEVMODEW *dm) {
  GetPrinterFn getPrinter = (GetPrinterFn)GetProcAddress(GetModuleHandleW(L"winspool.drv"), "GetPrinterW");
  DWORD needed = 0;
  BYTE *buffer;
  if (!printer || !getPrinter) return;
  getPrinter(printer, 2, NULL, 0, &needed);
  if (!needed || !(buffer = HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, needed))) return;
  if (getPrinter(printer, 2, buffer, needed, &needed)) {
    const DEVMODEW *stored = ((PRINTER_INFO_2W *)buffer)->pDevMode;
    if (stored && stored->dmSize >= FIELD_OFFSET(DEVMODEW, dmFormName) + sizeof(stored->dmFormName)) {
      dm->dmFields = stored->dmFields;
      dm->dmPaperSize = stored->dmPaperSize;
      dm->dmPaperLength = stored->dmPaperLength;
      dm->dmPaperWidth = stored->dmPaperWidth;
      lstrcpynW(dm->dmFormName, stored->dmFormName, CCHFORMNAME);
    }
  }
  HeapFree(GetProcessHeap(), 0, buffer);
}

static void Merge(DEVMODEW *dm, const DEVMODEW *in) {
  const DWORD paper = DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_FORMNAME;
  if (in->dmSize < FIELD_OFFSET(DEVMODEW, dmFormName) + sizeof(in->dmFormName)) return;
  dm->dmFields = (dm->dmFields & ~paper) | (in->dmFields & paper);
  dm->dmPaperSize = in->dmPaperSize;
  dm->dmPaperLength = in->dmPaperLength;
  dm->dmPaperWidth = in->dmPaperWidth;
  lstrcpynW(dm->dmFormName, in->dmFormName, CCHFORMNAME);
}

__declspec(dllexport) LONG WINAPI DrvDocumentPropertySheets(void *sheet, LPARAM param) {
  DocumentPropertyHeader *header = (DocumentPropertyHeader *)param;
  DEVMODEW dm;
  if (sheet || !header) return -1;
  if (!(header->fMode & DM_OUT_BUFFER) || !header->pdmOut) return sizeof(DEVMODEW);
  /* The spooler passes the output's dmSize as its size: 0 for a fresh buffer sized by asking first. */
  if (header->cbOut && header->cbOut < sizeof(DEVMODEW)) return -1;

  ZeroMemory(&dm, sizeof(dm));
  lstrcpynW(dm.dmDeviceName, header->pszPrinterName ? header->pszPrinterName : L"", CCHDEVICENAME);
  dm.dmSpecVersion = DM_SPECVERSION;
  dm.dmSize = sizeof(dm);
  ReadStored(header->hPrinter, &dm);
  if ((header->fMode & DM_IN_BUFFER) && header->pdmIn) Merge(&dm, header->pdmIn);
  CopyMemory(header->pdmOut, &dm, sizeof(dm));
  return IDOK;
}

#ifndef _WIN64
/* The spooler looks the entry up by its plain name, not the stdcall-decorated one. */
__asm__(".section .drectve\n\t.ascii \" -export:DrvDocumentPropertySheets=DrvDocumentPropertySheets@8\"\n\t.text");
#endif

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  (void)instance; (void)reason; (void)reserved;
  return TRUE;
}
